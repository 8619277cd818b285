#pragma once
// The system calls through which every File reads, writes, syncs and truncates: the system's own,
// unless a test has installed others to inject I/O faults (the fault plans live in the tests). Each
// behaves as the POSIX call it stands for: -1 with errno set on failure, and a byte count that
// may fall short of the length asked. File retries EINTR, continues short transfers and turns
// every other failure into an EngineError.

#include <sys/types.h>

#include <cstddef>

namespace paradox {

class FileCalls {
  public:
    virtual ~FileCalls() = default;

    // The system calls themselves; a fault plan overrides them and calls these to pass through.
    virtual ssize_t pread(int fd, void* buffer, std::size_t length, off_t offset);
    virtual ssize_t pwrite(int fd, const void* buffer, std::size_t length, off_t offset);
    virtual int fdatasync(int fd);
    virtual int fsync(int fd);
    virtual int ftruncate(int fd, off_t length);
};

// The calls every File of the process uses now.
FileCalls& fileCalls();

// Makes `calls` the calls of every File of the process while this object lives; the previous
// ones are back when it goes. Install and remove it while no other thread uses a File.
class ScopedFileCalls {
  public:
    explicit ScopedFileCalls(FileCalls& calls);
    ~ScopedFileCalls();
    ScopedFileCalls(const ScopedFileCalls&) = delete;
    ScopedFileCalls& operator=(const ScopedFileCalls&) = delete;

  private:
    FileCalls* m_previous;
};

}  // namespace paradox
