/*
 * Computes CRC-32C along two paths that give the same value. crc32c takes the processor's
 * instruction when kHasInstruction is set, otherwise crc32cPortable with kTables, which are built
 * at compile time. Both paths invert the checksum on entry and again on return, so the inversions
 * cancel between calls: data may be summed in pieces by passing each result on, and empty input
 * returns `crc` unchanged.
 */
#include "platform/data/files/Crc32c.h"

#include <array>
#include <cstring>

namespace files {
namespace {

constexpr std::uint32_t kPolynomial = 0x82F63B78;  // reflected

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables() {
    Tables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            // The low bit leaves first, as the reflected form needs. For i = 128, seven shifts
            // bring it to 1 and the eighth gives kPolynomial, so tables[0][128] is 0x82F63B78.
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? kPolynomial : 0);
        }
        tables[0][i] = crc;
    }
    for (std::size_t t = 1; t < tables.size(); ++t) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            // tables[t][i] is the effect of byte i followed by t zero bytes, each table adding one
            // zero byte to the one before.
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
        }
    }
    return tables;
}

constexpr Tables kTables = makeTables();

std::uint64_t littleEndian64(const unsigned char* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("sse4.2"))) std::uint32_t crc32cByInstruction(std::string_view bytes,
                                                                    std::uint32_t crc) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::uint64_t state = ~crc;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);  // x86 is little-endian
        state = __builtin_ia32_crc32di(state, word);
    }
    // The 64-bit instruction leaves the upper half zero, so nothing is lost here.
    auto state32 = std::uint32_t(state);
    for (; n > 0; ++p, --n) {
        state32 = __builtin_ia32_crc32qi(state32, *p);
    }
    return ~state32;
}

const bool kHasInstruction = __builtin_cpu_supports("sse4.2");
#endif

}  // namespace

std::uint32_t crc32cPortable(std::string_view bytes, std::uint32_t crc) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::uint32_t state = ~crc;
    for (; n >= 8; p += 8, n -= 8) {
        // The state goes into the first four bytes. The lowest byte then has seven bytes after it
        // and so uses table 7; the last has none and uses table 0.
        const std::uint64_t word = littleEndian64(p) ^ state;
        state = kTables[7][word & 0xFF] ^ kTables[6][(word >> 8) & 0xFF] ^
                kTables[5][(word >> 16) & 0xFF] ^ kTables[4][(word >> 24) & 0xFF] ^
                kTables[3][(word >> 32) & 0xFF] ^ kTables[2][(word >> 40) & 0xFF] ^
                kTables[1][(word >> 48) & 0xFF] ^ kTables[0][word >> 56];
    }
    for (; n > 0; ++p, --n) {
        state = (state >> 8) ^ kTables[0][(state ^ *p) & 0xFF];
    }
    return ~state;
}

std::uint32_t crc32c(std::string_view bytes, std::uint32_t crc) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (kHasInstruction) {
        return crc32cByInstruction(bytes, crc);
    }
#endif
    return crc32cPortable(bytes, crc);
}

}  // namespace files
