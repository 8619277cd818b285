#include "platform/data/PostCheck.h"

namespace data {

PostReason valueTooLong(const std::string& field, std::size_t fieldSize, std::size_t length) {
    return {kValueTooLong, "Field: " + field, "Field size: " + std::to_string(fieldSize),
            "Value length: " + std::to_string(length), widenFieldLine(length)};
}

EngineError refusedPost(const PostCheck& check) {
    std::vector<std::string> lines;
    for (const PostReason& reason : check.reasons) {
        lines.insert(lines.end(), reason.begin(), reason.end());
    }
    lines.insert(lines.end(), check.where.begin(), check.where.end());
    return EngineError(lines);
}

void requireAccepted(const PostCheck& check) {
    if (!check.accepted()) {
        throw refusedPost(check);
    }
}

}  // namespace data
