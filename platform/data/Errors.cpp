#include "platform/data/Errors.h"

#include <exception>
#include <string_view>

namespace data {
namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

}  // namespace

EngineError::EngineError(const std::vector<std::string>& lines)
    : std::runtime_error(joinLines(lines)) {}

std::string widenFieldLine(std::size_t length) {
    return "To go on, widen the field to at least " + std::to_string(length) +
           " characters with the program that maintains the database, then run the pass again.";
}

EngineError tableError(const std::string& first, const std::string& table,
                       const std::vector<std::string>& more) {
    std::vector<std::string> lines{first, "Table: " + table};
    lines.insert(lines.end(), more.begin(), more.end());
    return EngineError(lines);
}

std::vector<std::string> linesOf(const std::exception& error) {
    std::vector<std::string> lines;
    const std::string_view text = error.what();
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', start)) {
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

EngineError settingOutOfRange(const std::string& name, const std::string& value, int lowest,
                              int highest, const std::string& unit) {
    return EngineError(
        std::vector<std::string>{"Invalid parameter value: " + name + " = '" + value + "'.",
                                 "Expected whole " + unit + " from " + std::to_string(lowest) +
                                     " to " + std::to_string(highest) + "."});
}

void rethrowAfterCleanup(const std::function<void()>& cleanup) {
    const std::exception_ptr original = std::current_exception();
    try {
        cleanup();
    } catch (const std::exception& failure) {
        try {
            std::rethrow_exception(original);
        } catch (const std::exception& error) {
            throw EngineError(std::string(error.what()) + "\n" + failure.what());
        }
    }
    std::rethrow_exception(original);
}

}  // namespace data
