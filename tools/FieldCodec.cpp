/*
 * Moves record cells between text and bytes through two switches on the type letter, encodeValue
 * and decodeValue, which settle null before they look at the type. Integers, dates and times share
 * one route: parse to a number, store it big-endian with the top bit inverted, and undo that in
 * signedValue. Floating-point fields have their own pair of functions, and alpha text passes one
 * code point at a time through the code page tables. The integer and double forms sort as plain
 * bytes in numeric order and keep all zero bytes free for null. No state is shared, and cells that
 * do not fit end in a ValueError.
 */
#include "tools/FieldCodec.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/text/CodePage.h"

namespace tools {

namespace {

constexpr std::int64_t kDaysToUnixEpoch = 719163;  // Paradox day number of 1970-01-01
constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from 1 March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no month.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are lowered by 399 first; this makes the
    // era round down and keeps yoe in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the shifted year is 1969, giving era 4, yoe 369, doy 306 and doe 135080;
    // 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Inverse of daysFromCivil on the same March-based year; adding (m <= 2) moves January and
// February back to their calendar year. parseDate relies on the round trip to find days that do
// not exist.
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365, or the last day of a leap year would count
    // as the start of the next.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Decodes one code point of UTF-8; nullopt for a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& i) {
    // The caller ensures i < s.size(). i moves past the sequence only on success and otherwise
    // stays on the lead byte.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return std::nullopt;
    }
    // The last continuation byte sits at i + extra, so that index must exist; a sequence cut off
    // by the end of the text is malformed.
    if (i + extra >= s.size()) {
        return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point that needs each number of extra bytes. A lower result is an overlong
    // form, such as C0 80 for 0.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    i += extra + 1;
    return cp;
}

std::string codePointName(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Fills out from the left and leaves the rest alone, so the zeros present on entry become the
// padding. The limit counts code page bytes: a letter of two UTF-8 bytes takes one place. A throw
// can come after some bytes have been written.
void encodeAlpha(std::string_view utf8, int codePage, std::span<unsigned char> out) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto cp = nextCodePoint(utf8, i);
        if (!cp) {
            throw ValueError("the text is not valid UTF-8");
        }
        // decodeValue stops at the first zero byte, so an embedded NUL would cut the value short
        // when read back.
        if (*cp == 0) {
            throw ValueError("an alpha value cannot hold the NUL character");
        }
        const auto byte = text::fromUnicode(codePage, *cp);
        if (!byte) {
            std::string shown;
            text::appendUtf8(shown, *cp);
            throw ValueError("character '" + shown + "' (" + codePointName(*cp) +
                             ") has no place in code page " + std::to_string(codePage));
        }
        if (length == out.size()) {
            throw ValueError("value is longer than the field's " + std::to_string(out.size()) +
                             " characters");
        }
        out[length++] = *byte;
    }
}

// Takes the whole of s or throws; from_chars skips no blanks and accepts no leading plus. The
// bounds are inclusive. Range is tested before trailing characters, so for a short 70000x is out
// of range, while 12.5 parses as 12, stops at the point and is not an integer.
template <typename Int>
Int parseInteger(std::string_view s, Int lo, Int hi, const char* what) {
    Int v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && (v < lo || v > hi))) {
        throw ValueError("'" + std::string(s) + "' is out of range for " + what + " (" +
                         std::to_string(lo) + " to " + std::to_string(hi) + ")");
    }
    if (ec != std::errc() || end != s.data() + s.size()) {
        throw ValueError("'" + std::string(s) + "' is not an integer");
    }
    return v;
}

// Writes the low out.size() bytes of v, most significant first; out must not be empty. Inverting
// the top bit sorts negative numbers below positive ones: as shorts, -1 becomes 7F FF, 0 becomes
// 80 00 and 1 becomes 80 01.
void putBigEndianFlipped(std::span<unsigned char> out, std::uint64_t v) {
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        out[n - 1 - i] = static_cast<unsigned char>(v >> (8 * i));
    }
    out[0] ^= 0x80;
}

// Restores the top bit but leaves the value zero-extended, so signedValue still has to apply the
// sign.
std::uint64_t getBigEndianFlipped(std::span<const unsigned char> in) {
    std::uint64_t v = in[0] ^ 0x80u;
    for (std::size_t i = 1; i < in.size(); ++i) {
        v = (v << 8) | in[i];
    }
    return v;
}

// Extends the sign from the field's own width. The stored short 7F FF reads as 65535, whose bit 15
// is set, so 65536 is taken off and -1 remains.
std::int64_t signedValue(std::span<const unsigned char> in) {
    const std::uint64_t raw = getBigEndianFlipped(in);
    const unsigned bits = static_cast<unsigned>(in.size() * 8);
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    return (raw & sign) ? static_cast<std::int64_t>(raw) - static_cast<std::int64_t>(sign << 1)
                        : static_cast<std::int64_t>(raw);
}

// Negative values have every bit inverted because a larger magnitude must sort lower; others only
// get the top bit set. Thus 1.0 is stored as BF F0 and six zero bytes, and 0.0 as 80 and seven
// zero bytes, which keeps it apart from null. out must hold 8 bytes.
void encodeDouble(double d, std::span<unsigned char> out) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if (bits >> 63) {
        bits = ~bits;
    } else {
        bits |= std::uint64_t{1} << 63;
    }
    for (int i = 0; i < 8; ++i) {
        out[7 - i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

// The top stored bit tells which rule encodeDouble applied: if set, only that bit is cleared,
// otherwise all bits are inverted back.
double decodeDouble(std::span<const unsigned char> in) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits = (bits << 8) | in[i];
    }
    bits = (bits >> 63) ? bits & ~(std::uint64_t{1} << 63) : ~bits;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Without a precision, to_chars gives the shortest text that parses back to the same double, which
// fits well within 64 bytes.
std::string formatDouble(double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::int64_t parseDate(std::string_view s) {
    // YYYY-MM-DD
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') {
        throw ValueError("'" + std::string(s) + "' is not a date written YYYY-MM-DD");
    }
    const int y = parseInteger<int>(s.substr(0, 4), 1, 9999, "a year");
    const int m = parseInteger<int>(s.substr(5, 2), 1, 12, "a month");
    const int d = parseInteger<int>(s.substr(8, 2), 1, 31, "a day");
    const std::int64_t days = daysFromCivil(y, m, d);
    // A day past the month's end rolls over: 2023-02-30 comes back as 2 March, and 2 is not 30.
    // Comparing the day is enough, as the overrun is at most three days.
    const Civil back = civilFromDays(days);
    if (back.day != static_cast<unsigned>(d)) {
        throw ValueError("'" + std::string(s) + "' is not a day of the calendar");
    }
    // On this scale 0001-01-01, the earliest date accepted above, is day 1.
    return days + kDaysToUnixEpoch;
}

std::int64_t parseTime(std::string_view s) {
    // HH:MM:SS[.mmm]
    if (s.size() < 8 || s[2] != ':' || s[5] != ':' ||
        (s.size() != 8 && (s.size() != 12 || s[8] != '.'))) {
        throw ValueError("'" + std::string(s) + "' is not a time written HH:MM:SS or HH:MM:SS.mmm");
    }
    const int h = parseInteger<int>(s.substr(0, 2), 0, 23, "hours");
    const int m = parseInteger<int>(s.substr(3, 2), 0, 59, "minutes");
    const int sec = parseInteger<int>(s.substr(6, 2), 0, 59, "seconds");
    const int ms = s.size() == 12 ? parseInteger<int>(s.substr(9, 3), 0, 999, "milliseconds") : 0;
    // Milliseconds since midnight: 13:30:05.250 gives 48605250. The largest result, 86399999, fits
    // the 32-bit field.
    return ((h * 60 + m) * 60 + sec) * 1000LL + ms;
}

std::string formatDate(std::int64_t dayNumber) {
    const Civil c = civilFromDays(dayNumber - kDaysToUnixEpoch);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month,
                  c.day);
    return buf;
}

std::string formatTime(std::int64_t ms) {
    char buf[32];
    const auto s = ms / 1000;
    // The fraction is printed only when it is not zero, so 13:30:05.000 comes back as 13:30:05.
    if (ms % 1000) {
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld",
                      static_cast<long long>(s / 3600), static_cast<long long>(s / 60 % 60),
                      static_cast<long long>(s % 60), static_cast<long long>(ms % 1000));
    } else {
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    }
    return buf;
}

std::string hex(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (unsigned char b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

bool allZero(std::span<const unsigned char> bytes) {
    for (unsigned char b : bytes) {
        if (b != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// These letters have to match the cases of encodeValue, which throws for a filled cell of another
// type.
bool canEncode(char type) {
    switch (type) {
        case 'A':
        case 'S':
        case 'I':
        case '+':
        case 'N':
        case '$':
        case 'L':
        case 'D':
        case 'T':
            return true;
        default:
            return false;
    }
}

void encodeValue(const FieldDescriptor& field, std::string_view utf8, int codePage,
                 std::span<unsigned char> out) {
    // Tested before the type, so an empty cell passes as null even for a type that canEncode
    // refuses.
    if (utf8.empty()) {
        return;
    }
    switch (field.type) {
        case 'A':
            encodeAlpha(utf8, codePage, out);
            return;
        case 'S':
            // -32768 would be stored as all zero bytes, which is null.
            putBigEndianFlipped(out, static_cast<std::uint16_t>(
                                         parseInteger<int>(utf8, -32767, 32767, "a short (S)")));
            return;
        case 'I':
        case '+':
            // -2147483648 is excluded because 0x80000000 turns into four zero bytes once its top
            // bit is inverted.
            putBigEndianFlipped(out, static_cast<std::uint32_t>(parseInteger<std::int32_t>(
                                         utf8, -2147483647, 2147483647, "a long integer")));
            return;
        case 'D':
            putBigEndianFlipped(out, static_cast<std::uint32_t>(parseDate(utf8)));
            return;
        case 'T':
            putBigEndianFlipped(out, static_cast<std::uint32_t>(parseTime(utf8)));
            return;
        case 'L':
            if (utf8 == "true") {
                out[0] = 0x81;
            } else if (utf8 == "false") {
                // The set top bit keeps false apart from the zero byte of null.
                out[0] = 0x80;
            } else {
                throw ValueError("'" + std::string(utf8) + "' is not true or false");
            }
            return;
        case 'N':
        case '$': {
            double d = 0;
            const auto [end, ec] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), d);
            // from_chars also reads inf and nan, so a complete parse is not enough.
            if (ec != std::errc() || end != utf8.data() + utf8.size() || !std::isfinite(d)) {
                throw ValueError("'" + std::string(utf8) + "' is not a finite number");
            }
            encodeDouble(d, out);
            return;
        }
        default:
            throw ValueError(std::string("the table maker cannot write fields of type ") +
                             field.type);
    }
}

std::string decodeValue(const FieldDescriptor& field, std::span<const unsigned char> bytes,
                        int codePage) {
    // Null must be ruled out first; the zero bytes of a short would otherwise decode as -32768.
    if (allZero(bytes)) {
        return {};
    }
    switch (field.type) {
        case 'A': {
            std::string out;
            for (unsigned char b : bytes) {
                // Padding starts at the first zero byte; a value that fills the field has none.
                if (b == 0) {
                    break;
                }
                text::appendUtf8(out, text::toUnicode(codePage, b));
            }
            return out;
        }
        case 'S':
        case 'I':
        case '+':
            return std::to_string(signedValue(bytes));
        case 'D':
            return formatDate(signedValue(bytes));
        case 'T':
            return formatTime(signedValue(bytes));
        case 'L':
            return (bytes[0] ^ 0x80) ? "true" : "false";
        case 'N':
        case '$':
            return formatDouble(decodeDouble(bytes));
        case '@': {
            const double ms = decodeDouble(bytes);
            // The double counts milliseconds on the day scale of D and is rounded before the
            // split: 62135683201500 is day 719163 with 1500 left over, shown as 1970-01-01
            // 00:00:01.500.
            const auto total = static_cast<std::int64_t>(std::llround(ms));
            return formatDate(total / kMsPerDay) + " " + formatTime(total % kMsPerDay);
        }
        case 'M':
            return "<memo>";
        case 'B':
            return "<blob>";
        case 'F':
            return "<formatted memo>";
        case 'O':
            return "<OLE>";
        case 'G':
            return "<graphic>";
        default:
            return hex(bytes);
    }
}

}  // namespace tools
