#include "platform/data/paradox/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/data/Errors.h"
#include "platform/data/paradox/FileCalls.h"
#include "platform/text/FileNameText.h"

namespace paradox {
namespace {

int openFlags(File::Mode mode) {
    return (mode == File::Mode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
}

[[noreturn]] void failOpen(const std::string& path, int error) {
    throw data::EngineError({"Cannot open file.", "File: " + text::fileNameToCp1252(path),
                             std::string("Reason: ") + std::strerror(error)});
}

}  // namespace

File::File(const std::string& path, Mode mode) : m_path(path) {
    do {
        m_fd = ::open(path.c_str(), openFlags(mode));
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        failOpen(path, errno);
    }
}

File File::openForUpdate(const std::string& path, bool& writable) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), openFlags(Mode::ReadWrite));
    } while (fd < 0 && errno == EINTR);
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

File File::openOrCreate(const std::string& path, bool& created) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        created = true;
        return File(fd, path);
    }
    if (errno != EEXIST) {
        throw data::EngineError({"Cannot create file.", "File: " + text::fileNameToCp1252(path),
                                 std::string("Reason: ") + std::strerror(errno)});
    }
    created = false;
    return File(path, Mode::ReadWrite);
}

void File::remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw data::EngineError({"Cannot remove file.", "File: " + text::fileNameToCp1252(path),
                                 std::string("Reason: ") + std::strerror(errno)});
    }
}

void File::syncDirectory(const std::string& directory) {
    int fd = -1;
    do {
        fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        failOpen(directory, errno);
    }
    const File dir(fd, directory);
    int rc = 0;
    do {
        rc = fileCalls().fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        dir.fail("Cannot make the changes durable (sync failed).", errno);
    }
}

File::~File() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)),
      m_syncError(other.m_syncError) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_syncError = other.m_syncError;
    }
    return *this;
}

off_t File::size() const {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        fail("Cannot read the file's size.", errno);
    }
    return info.st_size;
}

std::size_t File::readAt(off_t offset, void* buffer, std::size_t length) const {
    auto* out = static_cast<char*>(buffer);
    FileCalls& calls = fileCalls();
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = calls.pread(m_fd, out + done, length - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("Cannot read the file.", errno);
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    return done;
}

void File::writeAt(off_t offset, const void* buffer, std::size_t length) {
    const auto* in = static_cast<const char*>(buffer);
    FileCalls& calls = fileCalls();
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = calls.pwrite(m_fd, in + done, length - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("Cannot write the file.", errno);
        }
        if (n == 0) {
            fail("Cannot write the file.", "the system wrote nothing");
        }
        done += std::size_t(n);
    }
}

void File::syncData() {
    constexpr const char* kSyncFailed = "Cannot make the changes durable (sync failed).";
    if (m_syncError != 0) {
        fail(kSyncFailed, m_syncError);
    }
    FileCalls& calls = fileCalls();
    int rc = 0;
    do {
        rc = calls.fdatasync(m_fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_syncError = errno;
        fail(kSyncFailed, m_syncError);
    }
}

void File::truncate(off_t length) {
    int rc = 0;
    do {
        rc = fileCalls().ftruncate(m_fd, length);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        fail("Cannot shorten the file.", errno);
    }
}

void File::fail(const std::string& what, const std::string& reason) const {
    throw data::EngineError({what, "File: " + text::fileNameToCp1252(m_path), "Reason: " + reason});
}

void File::fail(const std::string& what, int error) const {
    fail(what, std::strerror(error));
}

}  // namespace paradox
