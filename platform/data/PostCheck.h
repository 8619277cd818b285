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

// One reason a store refuses a post.
struct PostReason {
    // The first a phrase of Errors.h (kValueTooLong, kKeyFieldChanged, kIndexedFieldChanged, ...),
    // then the field and the details.
    std::vector<std::string> lines;
    std::string wayOut;  // what to do
};

struct PostCheck {
    std::vector<PostReason> reasons;  // in the order of the changes; empty when accepted
    std::vector<std::string> where;   // the table and the row
    bool accepted() const { return reasons.empty(); }
};

// The reason of a text of `length` characters for the field `field` of `size`.
PostReason valueTooLongReason(const std::string& field, std::size_t size, std::size_t length);

// The error of a post `check` refuses: every reason's lines in order, then `where`, then each
// reason's way out (once each). With one reason it reads as the store's own error of it.
EngineError refusedPost(const PostCheck& check);

// The first step of every post: raises refusedPost(check) unless it is accepted.
void requireAccepted(const PostCheck& check);

}  // namespace data
