#pragma once
// One open file of a Paradox family, owned for its whole life (RAII over a descriptor). Every
// failure is an EngineError naming the operation, the file and the reason, so callers never see
// a bare errno. Reads, writes, syncs and truncations go through fileCalls() (FileCalls.h).

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>

namespace paradox {

class File {
  public:
    enum class Mode { ReadOnly, ReadWrite };

    // Opens `path` (O_CLOEXEC, never creating it); `path` is also the name used in messages.
    File(const std::string& path, Mode mode);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens for reading and writing when the file system allows it, else read-only. Sets
    // `writable` accordingly. Any other failure raises.
    static File openForUpdate(const std::string& path, bool& writable);

    // Opens `path` for reading and writing, creating it (mode 0644 less the umask) when it is
    // missing; `created` tells which.
    static File openOrCreate(const std::string& path, bool& created);

    // Removes the file `path`; a file already gone is no error.
    static void remove(const std::string& path);

    // Makes the directory entries of `directory` durable (fsync of the directory), so that a
    // file created there survives a power cut.
    static void syncDirectory(const std::string& directory);

    int descriptor() const { return m_fd; }
    const std::string& path() const { return m_path; }

    // The file's current size in bytes.
    off_t size() const;

    // Reads up to `length` bytes at `offset`; returns the number read (short only at the end of
    // the file). Interrupted and short reads are continued.
    std::size_t readAt(off_t offset, void* buffer, std::size_t length) const;

    // Writes exactly `length` bytes at `offset`: interrupted and short writes are continued; a
    // failure of the continuation raises (the bytes before it may be written).
    void writeAt(off_t offset, const void* buffer, std::size_t length);

    // Makes every write so far durable (fdatasync, retried when interrupted). Once a sync has
    // failed, every later one raises the same failure without asking the system again: Linux
    // reports a writeback error once and may then report success for data it never wrote.
    void syncData();

    // Cuts the file to `length` bytes.
    void truncate(off_t length);

  private:
    File(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    [[noreturn]] void fail(const std::string& what, const std::string& reason) const;
    [[noreturn]] void fail(const std::string& what, int error) const;

    int m_fd = -1;
    std::string m_path;
    int m_syncError = 0;  // the errno of the first failed sync
};

}  // namespace paradox
