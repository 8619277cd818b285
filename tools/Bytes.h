#pragma once
// Little-endian header words and the order-preserving big-endian encoding of record values.

#include <cstdint>
#include <span>

namespace tools {

inline std::uint16_t readWord(std::span<const unsigned char> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t readDword(std::span<const unsigned char> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline void writeWord(std::span<unsigned char> b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
inline void writeDword(std::span<unsigned char> b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

// A short as stored in records and index entries: big-endian with the top bit flipped.
inline std::uint16_t readRecordShort(std::span<const unsigned char> b, std::size_t at) {
    return static_cast<std::uint16_t>(((b[at] << 8) | b[at + 1]) ^ 0x8000);
}
inline void writeRecordShort(std::span<unsigned char> b, std::size_t at, std::uint16_t v) {
    const auto stored = static_cast<std::uint16_t>(v ^ 0x8000);
    b[at] = static_cast<unsigned char>(stored >> 8);
    b[at + 1] = static_cast<unsigned char>(stored);
}

}  // namespace tools
