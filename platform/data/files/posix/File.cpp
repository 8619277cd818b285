// File on POSIX: descriptors opened with the flags each use needs, and what errno says, all

// through fileCalls().

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/FileTexts.h"
#include "platform/os/SystemError.h"
#include "platform/text/FileNameText.h"

namespace files {
namespace {

// Never waiting on a FIFO or a device: open returns at once, and File refuses whatever is not
// a plain file before anything reads it.
int openFlags(File::Mode mode) {
    return (mode == File::Mode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
}

[[noreturn]] void failOpen(const std::string& path, int error) {
    throw data::EngineError({texts::kCannotOpen, texts::fileLine(text::fileNameToCp1252(path)),
                             data::reasonLine(os::systemErrorText(error))});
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
    requirePlainFileOrClose();
}

File File::openForUpdate(const std::string& path, bool& writable) {
    const int fd = openFile(path, openFlags(Mode::ReadWrite));
    if (fd >= 0) {
        writable = true;
        File file(fd, path);
        file.requirePlainFile();
        return file;
    }
    if (errno != EACCES && errno != EROFS && errno != EPERM) {
        failOpen(path, errno);
    }
    writable = false;
    return File(path, Mode::ReadOnly);
}

std::optional<File> File::openNoFollow(const std::string& path, Mode mode) {
    constexpr int kNoFollow = O_NOFOLLOW;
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
        throw data::EngineError({texts::kCannotCreate,
                                 texts::fileLine(text::fileNameToCp1252(path)),
                                 data::reasonLine(os::systemErrorText(errno))});
    }
    File file(fd, path);
    // The umask narrowed the mode: the journal gets exactly the table's, so every user who may
    // write the table may also commit and put back its steps. A file that cannot get them is
    // not left behind with ours: it is empty, just made, and nobody else's yet.
    if (fileCalls().setPermissions(fd, permissions & 07777) != 0) {
        const int error = errno;
        file.close();
        std::vector<std::string> lines{texts::kCannotSetPermissions,
                                       texts::fileLine(text::fileNameToCp1252(path)),
                                       data::reasonLine(os::systemErrorText(error))};
        if (fileCalls().unlink(path) != 0 && errno != ENOENT) {
            lines.push_back(texts::removeTheEmptyFile(os::systemErrorText(errno)));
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
        throw data::EngineError({texts::kCannotCreate,
                                 texts::fileLine(text::fileNameToCp1252(path)),
                                 data::reasonLine(os::systemErrorText(errno))});
    }
    created = false;
    return File(path, Mode::ReadWrite);
}

void File::syncDirectory(const std::string& directory) {
    const int fd = openFile(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failOpen(directory, errno);
    }
    File(fd, directory).syncEntries();
}

void File::close() noexcept {
    if (m_handle >= 0) {
        ::close(m_handle);
        m_handle = kNoHandle;
    }
}

unsigned long File::lastSystemError() {
    return static_cast<unsigned long>(errno);
}

bool File::isInterruption(unsigned long error) {
    return error == EINTR;
}

bool File::isNotFound(unsigned long error) {
    return error == ENOENT;
}

bool File::isRemovalRefused(unsigned long error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY;
}

bool File::isLockHeldByAnother(unsigned long error) {
    return error == EAGAIN || error == EACCES;
}

// F_UNLCK over a range not held succeeds.
bool File::isNotLocked(unsigned long /*error*/) {
    return false;
}

bool File::unlocksAdjoiningRangesAtOnce() {
    return true;
}

}  // namespace files
