#pragma once
// The offset of a positioned call (ReadFile, WriteFile, LockFileEx, UnlockFileEx) on a handle
// opened for synchronous use, and the 64-bit lengths those calls take in two halves.

#include <windows.h>

#include <cstdint>

namespace files {

inline OVERLAPPED overlappedAt(std::int64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = DWORD(std::uint64_t(offset) & 0xFFFFFFFFu);
    overlapped.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    return overlapped;
}

inline DWORD lowHalf(std::int64_t value) {
    return DWORD(std::uint64_t(value) & 0xFFFFFFFFu);
}

inline DWORD highHalf(std::int64_t value) {
    return DWORD(std::uint64_t(value) >> 32);
}

}  // namespace files
