#pragma once
// UTF-8 and UTF-16, for the names Windows takes and gives in its wide ("W") functions.

#include <string>
#include <string_view>

namespace text {

// `utf8` as UTF-16 code units. Bytes that are not valid UTF-8 are taken as Windows-1252
// characters, so nothing is lost.
std::u16string utf8ToUtf16(std::string_view utf8);

// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);

}  // namespace text
