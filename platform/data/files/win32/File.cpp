// File on Windows: CreateFileW handles shared for reading and writing, opened as each use needs,

// and what GetLastError() says, all through fileCalls().

#include <windows.h>

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/FileTexts.h"
#include "platform/os/SystemError.h"
#include "platform/text/FileNameText.h"

namespace files {
namespace {

DWORD access(File::Mode mode) {
    return mode == File::Mode::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
}

HANDLE openHandle(const std::string& path, DWORD desiredAccess, DWORD disposition,
                  DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    OpenFlags how;
    how.access = desiredAccess;
    how.disposition = disposition;
    how.attributes = flags;
    return fileCalls().open(path, how);
}

[[noreturn]] void failOpen(const std::string& first, const std::string& path, DWORD error) {
    throw data::EngineError({first, texts::fileLine(text::fileNameToCp1252(path)),
                             data::reasonLine(os::systemErrorText(error))});
}

}  // namespace

File::File(const std::string& path, Mode mode) : m_path(path) {
    const HANDLE handle = openHandle(path, access(mode), OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        failOpen(texts::kCannotOpen, path, GetLastError());
    }
    m_handle = handle;
    requirePlainFileOrClose();
}

File File::openForUpdate(const std::string& path, bool& writable) {
    const HANDLE handle = openHandle(path, access(Mode::ReadWrite), OPEN_EXISTING);
    if (handle != INVALID_HANDLE_VALUE) {
        writable = true;
        File file(handle, path);
        file.requirePlainFile();
        return file;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT) {
        failOpen(texts::kCannotOpen, path, error);
    }
    writable = false;
    return File(path, Mode::ReadOnly);
}

// The entry itself, never what a reparse point (a symbolic link, a junction) leads to; a directory
// opens too, so that identity() can tell what it is.
std::optional<File> File::openNoFollow(const std::string& path, Mode mode) {
    const HANDLE handle = openHandle(
        path, access(mode), OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (File::isNotFound(error)) {
            return std::nullopt;
        }
        failOpen(texts::kCannotOpen, path, error);
    }
    File file(handle, path);
    FileStatus status;
    if (fileCalls().fstat(handle, status) != 0) {
        file.failWithSystemError(texts::kCannotExamine, GetLastError());
    }
    if (status.link) {
        throw LinkRefused(path);
    }
    return file;
}

File File::createExclusive(const std::string& path, std::uint32_t /*permissions*/) {
    const HANDLE handle = openHandle(path, access(Mode::ReadWrite), CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE) {
        failOpen(texts::kCannotCreate, path, GetLastError());
    }
    return File(handle, path);
}

File File::openOrCreate(const std::string& path, bool& created) {
    const HANDLE handle = openHandle(path, access(Mode::ReadWrite), CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) {
        created = true;
        return File(handle, path);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        failOpen(texts::kCannotCreate, path, error);
    }
    created = false;
    return File(path, Mode::ReadWrite);
}

// Nothing to do (see "The two systems" in ParadoxDriver.cpp): Windows documents no flush of a
// directory's entries. NTFS records a new file's name in its metadata log, which the flush of
// the new file itself (the journal's FlushFileBuffers that follows its creation, J1) commits.
void File::syncDirectory(const std::string& /*directory*/) {}

void File::close() noexcept {
    if (m_handle != kNoHandle) {
        CloseHandle(m_handle);
        m_handle = kNoHandle;
    }
}

unsigned long File::lastSystemError() {
    return GetLastError();
}

// Windows calls are never interrupted.
bool File::isInterruption(unsigned long /*error*/) {
    return false;
}

bool File::isNotFound(unsigned long error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool File::isRemovalRefused(unsigned long error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_WRITE_PROTECT;
}

bool File::isLockHeldByAnother(unsigned long error) {
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
}

bool File::isNotLocked(unsigned long error) {
    return error == ERROR_NOT_LOCKED;
}

bool File::unlocksAdjoiningRangesAtOnce() {
    return false;
}

}  // namespace files
