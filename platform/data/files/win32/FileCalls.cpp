// The system calls of FileCalls.h on Windows. Reads and writes are positioned (the offset in an
// OVERLAPPED on a handle opened for synchronous use), so that no call depends on a file pointer
// another call moved.

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/data/files/FileCalls.h"
#include "platform/data/files/win32/Overlapped.h"
#include "platform/data/files/win32/WidePath.h"

namespace files {
namespace {

// One call moves at most this much; File continues a transfer that falls short.
DWORD chunk(std::size_t length) {
    return DWORD(std::min<std::size_t>(length, std::size_t(1) << 30));
}

// Other processes (the original engine's programs, other Tavelin processes) keep reading and
// writing the table while it is open, as on POSIX; FILE_SHARE_DELETE lets a process remove an
// empty journal another one has open (J6).
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::uint64_t joined(DWORD high, DWORD low) {
    return (std::uint64_t(high) << 32) | low;
}

bool isRegular(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Whether the volume of `file` keeps its file indexes for the files' lives: NTFS's and ReFS's
// file references do; FAT's and a network redirector's may be made up.
bool keepsFileIndex(HANDLE file) {
    wchar_t system[MAX_PATH + 1] = {};
    if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, nullptr, system,
                                       MAX_PATH + 1)) {
        return false;
    }
    const std::wstring name(system);
    return name == L"NTFS" || name == L"ReFS";
}

// A listing: FindFirstFileW gives its first entry with the handle; readDirectory hands it on.
struct Listing {
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW entry{};
    bool entryPending = true;
};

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

FileHandle FileCalls::open(const std::string& path, const OpenFlags& how) {
    // The security attributes' default keeps the handle from being inherited by child processes.
    return CreateFileW(widePath(path).c_str(), how.access, kShareAll, nullptr, how.disposition,
                       how.attributes, nullptr);
}

int FileCalls::unlink(const std::string& path) {
    return DeleteFileW(widePath(path).c_str()) ? 0 : -1;
}

int FileCalls::stat(const std::string& path, FileStatus& status) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &info)) {
        return -1;
    }
    status = FileStatus{};
    status.size = FileOffset(joined(info.nFileSizeHigh, info.nFileSizeLow));
    status.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    status.identity.regularFile = isRegular(info.dwFileAttributes);
    return 0;
}

int FileCalls::fstat(FileHandle file, FileStatus& status) {
    status = FileStatus{};
    // A pipe or a device has no file index: only a disk file is a regular file.
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
        return -1;
    }
    if (type != FILE_TYPE_DISK) {
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        return -1;
    }
    status.size = FileOffset(joined(info.nFileSizeHigh, info.nFileSizeLow));
    status.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    status.identity.volume = info.dwVolumeSerialNumber;
    status.identity.index = joined(info.nFileIndexHigh, info.nFileIndexLow);
    status.identity.links = info.nNumberOfLinks;
    status.identity.regularFile = isRegular(info.dwFileAttributes);
    status.identity.indexKept = status.identity.regularFile && keepsFileIndex(file);
    return 0;
}

DirectoryHandle FileCalls::openDirectory(const std::string& directory) {
    auto* listing = new Listing;
    listing->search = FindFirstFileW(widePath(directory + "\\*").c_str(), &listing->entry);
    if (listing->search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        delete listing;
        SetLastError(error);
        return nullptr;
    }
    return listing;
}

int FileCalls::readDirectory(DirectoryHandle handle, std::string& name) {
    auto* listing = static_cast<Listing*>(handle);
    if (!listing->entryPending) {
        if (!FindNextFileW(listing->search, &listing->entry)) {
            return GetLastError() == ERROR_NO_MORE_FILES ? 0 : -1;
        }
    }
    listing->entryPending = false;
    name = utf8Path(listing->entry.cFileName);
    return 1;
}

void FileCalls::closeDirectory(DirectoryHandle handle) {
    auto* listing = static_cast<Listing*>(handle);
    FindClose(listing->search);
    delete listing;
}

int FileCalls::lock(FileHandle file, FileOffset offset, FileOffset length, bool exclusive) {
    OVERLAPPED overlapped = overlappedAt(offset);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(file, flags, 0, lowHalf(length), highHalf(length), &overlapped) ? 0 : -1;
}

int FileCalls::unlock(FileHandle file, FileOffset offset, FileOffset length) {
    OVERLAPPED overlapped = overlappedAt(offset);
    return UnlockFileEx(file, 0, lowHalf(length), highHalf(length), &overlapped) ? 0 : -1;
}

}  // namespace files
