#pragma once
// Case folding of names and keys by ASCII only, the same under every locale. The C library's
// toupper, tolower and strcasecmp follow the locale, which the program takes from the
// environment: under a Turkish one 'I' and 'i' are not each other's case, so CAD_CLIENTES.LCK
// would not match Cad_Clientes.LCK. Only 'A'-'Z' and 'a'-'z' change here; every other byte
// (the letters of UTF-8 and Windows-1252 included) is kept as it is.

#include <string>
#include <string_view>

namespace text {

constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

constexpr bool isAsciiLetter(char c) {
    return asciiUpper(c) >= 'A' && asciiUpper(c) <= 'Z';
}

// `text` with its ASCII letters in upper (lower) case.
std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);

// Whether `a` and `b` are equal once their ASCII letters are in one case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace text
