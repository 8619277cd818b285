#include "platform/data/PostCheck.h"

#include <algorithm>

namespace data {

PostReason valueTooLongReason(const std::string& field, std::size_t size, std::size_t length) {
    return {tooLongLines(field, size, length), widenFieldLine(field, length)};
}

EngineError refusedPost(const PostCheck& check) {
    std::vector<std::string> lines;
    for (const PostReason& reason : check.reasons) {
        lines.insert(lines.end(), reason.lines.begin(), reason.lines.end());
    }
    lines.insert(lines.end(), check.where.begin(), check.where.end());
    std::vector<std::string> wayOuts;
    for (const PostReason& reason : check.reasons) {
        if (!reason.wayOut.empty() &&
            std::find(wayOuts.begin(), wayOuts.end(), reason.wayOut) == wayOuts.end()) {
            wayOuts.push_back(reason.wayOut);
        }
    }
    lines.insert(lines.end(), wayOuts.begin(), wayOuts.end());
    return EngineError(lines);
}

void requireAccepted(const PostCheck& check) {
    if (!check.accepted()) {
        throw refusedPost(check);
    }
}

}  // namespace data
