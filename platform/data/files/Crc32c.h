#pragma once
// CRC-32C (Castagnoli, the polynomial of iSCSI and ext4's metadata), the checksum of the
// journal's format 3: the processor's own instruction where it has one (SSE 4.2), eight bytes at
// a time from tables elsewhere. Both give the same value, so a journal written on one machine is
// checked on another.

#include <cstdint>
#include <string_view>

namespace files {

// The CRC-32C of `bytes`, continued from `crc` (the value of the bytes before them; 0 to start).
std::uint32_t crc32c(std::string_view bytes, std::uint32_t crc = 0);

// The same computed eight bytes at a time from tables, whatever the processor has.
std::uint32_t crc32cPortable(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace files
