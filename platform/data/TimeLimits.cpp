#include "platform/data/TimeLimits.h"

#include <charconv>

#include "platform/data/Errors.h"

namespace data {

int secondsParam(const ParamList& params, const char* name, int fallback, int lowest, int highest) {
    const Param* param = findParam(params, name);
    if (param == nullptr || param->value.empty()) {
        return fallback;
    }
    const std::string& text = param->value;
    int seconds = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < lowest ||
        seconds > highest) {
        throw settingOutOfRange(name, text, lowest, highest, "seconds");
    }
    return seconds;
}

}  // namespace data
