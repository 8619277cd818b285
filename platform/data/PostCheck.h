#pragma once
// The post's check before it stores: would these changes be accepted, and every reason why not.
// Each driver has one (TableCursor::checkPost); its post() runs it before anything is written
// and raises refusedPost() when it finds a reason, so that a row's refusal names all its reasons
// together (a value too long for its column and a field an index holds). A reader predicting a
// pass (the register report) runs the same check while browsing.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/data/Errors.h"

namespace data {

// One reason a store refuses a post: its lines, the first a phrase of Errors.h (kValueTooLong,
// kKeyFieldChanged, kIndexedFieldChanged, ...), then the field, the details, and what to do.
using PostReason = std::vector<std::string>;

struct PostCheck {
    std::vector<PostReason> reasons;  // in the order of the changes; empty when accepted
    std::vector<std::string> where;   // the table and the row, the lines the message ends with
    bool accepted() const { return reasons.empty(); }
};

// The reason of a text longer than its field: kValueTooLong, the field, its size, the value's
// length and the way out (widen the field to at least the value's length).
PostReason valueTooLong(const std::string& field, std::size_t fieldSize, std::size_t length);

// The error of a post `check` refuses: every reason's lines in order, then `where`.
EngineError refusedPost(const PostCheck& check);

// The first step of every post: raises refusedPost(check) unless it is accepted.
void requireAccepted(const PostCheck& check);

}  // namespace data
