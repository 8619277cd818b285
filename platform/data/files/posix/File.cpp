// File on POSIX: descriptors, pread/pwrite, fdatasync, and open-file-description locks, all
// through fileCalls().

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/os/SystemError.h"
#include "platform/text/FileNameText.h"

namespace files {
namespace {

int openFlags(File::Mode mode) {
    return (mode == File::Mode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
}

[[noreturn]] void failOpen(const std::string& path, int error) {
    throw data::EngineError({"Cannot open file.", "File: " + text::fileNameToCp1252(path),
                             "Reason: " + os::systemErrorText(error)});
}

// open(), made again when interrupted.
int openFile(const std::string& path, int flags, unsigned int mode = 0) {
    OpenFlags how;
    how.flags = flags;
    how.mode = mode;
    FileCalls& calls = fileCalls();
    int fd = -1;
    do {
        fd = calls.open(path, how);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

File::File(const std::string& path, Mode mode) : m_path(path) {
    m_handle = openFile(path, openFlags(mode));
    if (m_handle < 0) {
        failOpen(path, errno);
    }
}

File File::openForUpdate(const std::string& path, bool& writable) {
    const int fd = openFile(path, openFlags(Mode::ReadWrite));
    if (fd >= 0) {
        writable = true;
        return File(fd, path);
    }
    if (errno != EACCES && errno != EROFS && errno != EPERM) {
        failOpen(path, errno);
    }
    writable = false;
    return File(path, Mode::ReadOnly);
}

std::optional<File> File::openNoFollow(const std::string& path, Mode mode) {
    constexpr int kNoFollow = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = openFile(path, openFlags(mode) | kNoFollow);
    if (fd < 0 && errno == EISDIR) {
        // A directory opens for reading only; identity() then says what it is.
        fd = openFile(path, openFlags(Mode::ReadOnly) | kNoFollow);
    }
    if (fd >= 0) {
        return File(fd, path);
    }
    if (errno == ENOENT) {
        return std::nullopt;
    }
    if (errno == ELOOP) {
        throw LinkRefused(path);
    }
    failOpen(path, errno);
}

File File::createExclusive(const std::string& path, std::uint32_t permissions) {
    const int fd = openFile(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw data::EngineError({"Cannot create file.", "File: " + text::fileNameToCp1252(path),
                                 "Reason: " + os::systemErrorText(errno)});
    }
    File file(fd, path);
    // The umask narrowed the mode: the journal gets exactly the table's, so every user who may
    // write the table may also commit and put back its steps. A file that cannot get them is
    // not left behind with ours: it is empty, just made, and nobody else's yet.
    if (fileCalls().setPermissions(fd, permissions & 07777) != 0) {
        const int error = errno;
        file.close();
        std::vector<std::string> lines{"Cannot set the file's permissions.",
                                       "File: " + text::fileNameToCp1252(path),
                                       "Reason: " + os::systemErrorText(error)};
        if (fileCalls().unlink(path) != 0 && errno != ENOENT) {
            lines.push_back("The empty file could not be removed (" + os::systemErrorText(errno) +
                            "): remove it, then try again.");
        }
        throw data::EngineError(lines);
    }
    return file;
}

File File::openOrCreate(const std::string& path, bool& created) {
    const int fd = openFile(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        created = true;
        return File(fd, path);
    }
    if (errno != EEXIST) {
        throw data::EngineError({"Cannot create file.", "File: " + text::fileNameToCp1252(path),
                                 "Reason: " + os::systemErrorText(errno)});
    }
    created = false;
    return File(path, Mode::ReadWrite);
}

void File::remove(const std::string& path) {
    if (fileCalls().unlink(path) != 0 && errno != ENOENT) {
        throw data::EngineError({"Cannot remove file.", "File: " + text::fileNameToCp1252(path),
                                 "Reason: " + os::systemErrorText(errno)});
    }
}

bool File::removeIfAllowed(const std::string& path) {
    if (fileCalls().unlink(path) == 0 || errno == ENOENT) {
        return true;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == EBUSY) {
        return false;
    }
    throw data::EngineError({"Cannot remove file.", "File: " + text::fileNameToCp1252(path),
                             "Reason: " + os::systemErrorText(errno)});
}

std::optional<FileOffset> File::sizeOf(const std::string& path) {
    FileStatus status;
    if (fileCalls().stat(path, status) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw data::EngineError({"Cannot examine file.", "File: " + text::fileNameToCp1252(path),
                                 "Reason: " + os::systemErrorText(errno)});
    }
    return status.size;
}

void File::syncDirectory(const std::string& directory) {
    const int fd = openFile(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failOpen(directory, errno);
    }
    const File dir(fd, directory);
    int rc = 0;
    do {
        rc = fileCalls().sync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        dir.failWithSystemError("Cannot make the changes durable (sync failed).", errno);
    }
}

void File::close() noexcept {
    if (m_handle >= 0) {
        ::close(m_handle);
        m_handle = kNoHandle;
    }
}

FileOffset File::size() const {
    FileStatus status;
    if (fileCalls().fstat(m_handle, status) != 0) {
        failWithSystemError("Cannot read the file's size.", errno);
    }
    return status.size;
}

FileIdentity File::identity() const {
    FileStatus status;
    if (fileCalls().fstat(m_handle, status) != 0) {
        failWithSystemError("Cannot examine the file.", errno);
    }
    return status.identity;
}

unsigned long File::lastSystemError() {
    return static_cast<unsigned long>(errno);
}

bool File::isInterruption(unsigned long error) {
    return error == EINTR;
}

void File::syncData() {
    constexpr const char* kSyncFailed = "Cannot make the changes durable (sync failed).";
    if (m_syncError != 0) {
        failWithSystemError(kSyncFailed, m_syncError);
    }
    FileCalls& calls = fileCalls();
    int rc = 0;
    do {
        rc = calls.syncData(m_handle);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_syncError = errno;
        failWithSystemError(kSyncFailed, m_syncError);
    }
}

void File::truncate(FileOffset length) {
    int rc = 0;
    do {
        rc = fileCalls().truncate(m_handle, length);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        failWithSystemError("Cannot shorten the file.", errno);
    }
}

bool File::tryLock(FileOffset offset, FileOffset length, bool exclusive) const {
    FileCalls& calls = fileCalls();
    while (calls.lock(m_handle, offset, length, exclusive) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EACCES) {
            return false;
        }
        throw data::EngineError(os::systemError("Cannot lock the table.", errno));
    }
    return true;
}

void File::unlock(FileOffset offset, FileOffset length) const {
    FileCalls& calls = fileCalls();
    while (calls.unlock(m_handle, offset, length) != 0) {
        if (errno != EINTR) {
            throw data::EngineError(os::systemError("Cannot unlock the table.", errno));
        }
    }
}

void File::fail(const std::string& what, const std::string& reason) const {
    throw data::EngineError({what, "File: " + text::fileNameToCp1252(m_path), "Reason: " + reason});
}

void File::failWithSystemError(const std::string& what, unsigned long error) const {
    fail(what, os::systemErrorText(int(error)));
}

}  // namespace files
