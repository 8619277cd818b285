#include "platform/profile/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#endif

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/os/SystemError.h"
#include "platform/profile/ProfileTexts.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/FileNameText.h"
#if defined(_WIN32)
#include "platform/os/WindowsPath.h"
#endif

namespace profile {
namespace {

// Closes a file descriptor on every path out of the reading.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// The text of an errno value, in the program's text.
std::string systemMessage(int error) {
    return os::cLibraryErrorText(error);
}

[[noreturn]] void throwUnreadable(const std::string& path, const std::string& why) {
    throw ProfileFileError(texts::cannotRead(text::fileNameToCp1252(path), why));
}

// Bytes as they are on disk (Windows' C runtime would otherwise turn CR LF into LF and stop at
// Ctrl-Z); on POSIX without waiting for a FIFO's writer or taking a terminal; a descriptor no
// child process inherits.
int openWithoutBlocking(const std::string& path) {
#if defined(_WIN32)
    // The name in UTF-16, beyond MAX_PATH in the extended form.
    return ::_wopen(os::windowsPath(path).c_str(), O_RDONLY | O_BINARY | O_NOINHERIT);
#else
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

// The names of a directory's entries (UTF-8), one at a time: on Windows through the wide
// listing, so that names keep their letters and a long path takes the extended form. A
// directory that does not exist has none; one that cannot be listed raises, naming `file`, the
// file looked for in it.
class DirectoryListing {
  public:
#if defined(_WIN32)
    DirectoryListing(const std::string& directory, const std::string& file) : m_file(file) {
        const bool separated = directory.ends_with('/') || directory.ends_with('\\');
        m_find = FindFirstFileW(os::windowsPath(directory + (separated ? "*" : "\\*")).c_str(),
                                &m_entry);
        if (m_find == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                throwUnreadable(m_file, os::systemErrorText(error));
            }
        }
        m_pending = m_find != INVALID_HANDLE_VALUE;
    }
    ~DirectoryListing() {
        if (m_find != INVALID_HANDLE_VALUE) {
            FindClose(m_find);
        }
    }
    std::optional<std::string> next() {
        if (!m_pending) {
            return std::nullopt;
        }
        std::string entry = os::utf8FromWindows(m_entry.cFileName);
        if (!FindNextFileW(m_find, &m_entry)) {
            const DWORD error = GetLastError();
            if (error != ERROR_NO_MORE_FILES) {
                throwUnreadable(m_file, os::systemErrorText(error));
            }
            m_pending = false;
        }
        return entry;
    }
#else
    DirectoryListing(const std::string& directory, const std::string& file)
        : m_file(file), m_dir(::opendir(directory.c_str())) {
        if (m_dir == nullptr && errno != ENOENT && errno != ENOTDIR) {
            throwUnreadable(m_file, systemMessage(errno));
        }
    }
    ~DirectoryListing() {
        if (m_dir != nullptr) {
            ::closedir(m_dir);
        }
    }
    std::optional<std::string> next() {
        if (m_dir == nullptr) {
            return std::nullopt;
        }
        // readdir gives nothing both at the end and on a failure; only errno tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(m_dir);
        if (entry == nullptr) {
            if (errno != 0) {
                throwUnreadable(m_file, systemMessage(errno));
            }
            return std::nullopt;
        }
        return std::string(entry->d_name);
    }
#endif
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

  private:
    std::string m_file;
#if defined(_WIN32)
    HANDLE m_find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW m_entry{};
    bool m_pending = false;
#else
    DIR* m_dir;
#endif
};

// The paths of the entries of the file's directory whose names equal its name without regard
// to ASCII case, sorted. Empty when the directory does not exist; a directory that exists but
// cannot be listed is an error, never taken for one without the file.
std::vector<std::string> caseBlindMatches(const std::string& path) {
#if defined(_WIN32)
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.rfind('/');
#endif
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? "" : directory;
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<std::string> matches;
    if (name.empty()) {
        return matches;
    }
    DirectoryListing listing(directory, path);
    while (const std::optional<std::string> entry = listing.next()) {
        if (text::equalsIgnoringAsciiCase(*entry, name)) {
            matches.push_back(prefix + *entry);
        }
    }
    std::ranges::sort(matches);
    return matches;
}

// Opens the file, or the one whose name matches without regard to case. Sets `opened` to the
// path opened. -1 when there is no such file.
int openProfileFile(const std::string& path, std::string& opened) {
    opened = path;
    int fd = openWithoutBlocking(path);
    if (fd >= 0) {
        return fd;
    }
    if (errno == ENOTDIR) {
        return -1;
    }
    if (errno != ENOENT) {
        throwUnreadable(path, systemMessage(errno));
    }
    const std::vector<std::string> matches = caseBlindMatches(path);
    if (matches.empty()) {
        return -1;
    }
    if (matches.size() > 1) {
        std::string names;
        for (const std::string& match : matches) {
            names += (names.empty() ? "" : ", ") + text::fileNameToCp1252(match);
        }
        throw ProfileFileError(texts::severalMatches(text::fileNameToCp1252(path), names));
    }
    opened = matches.front();
    fd = openWithoutBlocking(opened);
    if (fd < 0) {
        throwUnreadable(opened, systemMessage(errno));
    }
    return fd;
}

}  // namespace

std::optional<std::string> readProfileFile(const std::string& path) {
    std::string opened;
    const FileDescriptor fd(openProfileFile(path, opened));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        throwUnreadable(opened, systemMessage(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throwUnreadable(opened,
                        S_ISDIR(info.st_mode) ? systemMessage(EISDIR) : texts::kNotRegularFile);
    }
    const std::string tooLarge = texts::tooLarge(kMaxProfileFileSize / 1024);
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxProfileFileSize) {
        throwUnreadable(opened, tooLarge);
    }
    std::string contents;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwUnreadable(opened, systemMessage(errno));
        }
        if (n == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
        // The file may grow while it is read.
        if (contents.size() > kMaxProfileFileSize) {
            throwUnreadable(opened, tooLarge);
        }
    }
    return contents;
}

}  // namespace profile
