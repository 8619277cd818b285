#pragma once
// Single-byte code pages of the stores Tavelin reads: DOS 437 and 850 (old Paradox tables) and
// Windows-1252 (the program's own text). Also UTF-8, for the screen, the tools and the servers.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

constexpr int kCp437 = 437;
constexpr int kCp850 = 850;
constexpr int kCp1252 = 1252;

// The replacement for a character the target code page cannot hold, when reading (as the
// Windows conversion functions do by default).
constexpr char kReplacement = '?';

bool isSupportedCodePage(int codePage);

// Unicode code point of one byte of a supported code page.
char32_t toUnicode(int codePage, unsigned char byte);

// The byte that stands for a code point in a code page; nullopt when it has none.
std::optional<unsigned char> fromUnicode(int codePage, char32_t codePoint);

// Re-encodes text between two supported code pages. Characters the target cannot hold become
// kReplacement; use convertExact where that would lose data.
std::string convertLossy(std::string_view bytes, int fromCodePage, int toCodePage);

// Re-encodes text between two supported code pages; nullopt when a character cannot be held.
std::optional<std::string> convertExact(std::string_view bytes, int fromCodePage, int toCodePage);

// Windows-1252 <-> UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);
// nullopt when the text is not valid UTF-8 or holds a character Windows-1252 cannot hold.
std::optional<std::string> utf8ToCp1252(std::string_view utf8);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes the UTF-8 sequence at the start of `bytes` (not empty) into `codePoint`; returns its
// length, or 0 when the bytes there are not a valid sequence (overlong forms included).
std::size_t decodeUtf8(std::string_view bytes, char32_t& codePoint);

}  // namespace text
