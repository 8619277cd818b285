#pragma once
// A new file for what only its owner may read (a report holding personal data): created
// exclusively, never through a link, with POSIX mode 0600 (on Windows the folder's permissions),
// written through a buffer, and closed with its write checked. The system's half is
// posix/PrivateFile.cpp or win32/PrivateFile.cpp.

#include <cstddef>
#include <string>
#include <string_view>

namespace os {

class PrivateFile {
  public:
    // Creates `path` (UTF-8). Throws std::runtime_error naming the file and the system's reason
    // when it exists already (a link included) or cannot be created.
    explicit PrivateFile(std::string path);
    // An unfinished file (close() not called or failed) is closed and removed: a part of a
    // report is never left behind.
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    const std::string& path() const { return m_path; }

    // Appends bytes; written out as the buffer fills. Throws std::runtime_error on failure.
    void write(std::string_view bytes);

    // Writes what is buffered, makes it durable and closes the file; throws std::runtime_error
    // on failure, so a report is never announced over a file that was not written whole.
    void close();

  private:
    // How much write() gathers before it hands the bytes to the system.
    static constexpr std::size_t kBufferBytes = std::size_t(1) << 16;

    void flush();

    std::string m_path;
    std::string m_buffer;
#if defined(_WIN32)
    void* m_handle = nullptr;  // a HANDLE
#else
    int m_descriptor = -1;
#endif
    bool m_closed = false;
};

}  // namespace os
