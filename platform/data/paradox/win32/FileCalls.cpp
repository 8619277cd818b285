// The system calls of FileCalls.h on Windows. Reads and writes are positioned (the offset in an
// OVERLAPPED on a handle opened for synchronous use), so that no call depends on a file pointer
// another call moved.

#include <windows.h>

#include <algorithm>

#include "platform/data/paradox/FileCalls.h"
#include "platform/data/paradox/win32/Overlapped.h"

namespace paradox {
namespace {

// One call moves at most this much; File continues a transfer that falls short.
DWORD chunk(std::size_t length) {
    return DWORD(std::min<std::size_t>(length, std::size_t(1) << 30));
}

}  // namespace

std::int64_t FileCalls::read(FileHandle file, void* buffer, std::size_t length, FileOffset offset) {
    OVERLAPPED overlapped = overlappedAt(offset);
    DWORD done = 0;
    if (!ReadFile(file, buffer, chunk(length), &done, &overlapped)) {
        // A positioned read at or past the end may say so instead of reading nothing.
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return done;
}

std::int64_t FileCalls::write(FileHandle file, const void* buffer, std::size_t length,
                              FileOffset offset) {
    OVERLAPPED overlapped = overlappedAt(offset);
    DWORD done = 0;
    if (!WriteFile(file, buffer, chunk(length), &done, &overlapped)) {
        return -1;
    }
    return done;
}

int FileCalls::syncData(FileHandle file) {
    return FlushFileBuffers(file) ? 0 : -1;
}

int FileCalls::sync(FileHandle file) {
    return FlushFileBuffers(file) ? 0 : -1;
}

int FileCalls::truncate(FileHandle file, FileOffset length) {
    LARGE_INTEGER position;
    position.QuadPart = length;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && SetEndOfFile(file) ? 0 : -1;
}

}  // namespace paradox
