#pragma once
// The system calls through which every File reads, writes, syncs and truncates: the system's own,
// unless a test has installed others to inject I/O faults (the fault plans live in the tests).
// Each behaves as the system call it stands for (posix/FileCalls.cpp: pread, pwrite, fdatasync,
// fsync, ftruncate; win32/FileCalls.cpp: ReadFile and WriteFile at an offset, FlushFileBuffers,
// SetFilePointerEx with SetEndOfFile): -1 on failure with the system's error where the system
// leaves it (errno; GetLastError() on Windows), and a byte count that may fall short of the
// length asked. File retries EINTR, continues short transfers and turns every other failure into
// an EngineError.

#include <cstddef>
#include <cstdint>

namespace paradox {

// The system's handle of an open file: a descriptor, or a HANDLE on Windows.
#ifdef _WIN32
using FileHandle = void*;
#else
using FileHandle = int;
#endif

// A position or a length in a file, 64 bits wide on every system.
using FileOffset = std::int64_t;

class FileCalls {
  public:
    virtual ~FileCalls() = default;

    // The system calls themselves; a fault plan overrides them and calls these to pass through.
    virtual std::int64_t read(FileHandle file, void* buffer, std::size_t length, FileOffset offset);
    virtual std::int64_t write(FileHandle file, const void* buffer, std::size_t length,
                               FileOffset offset);
    // The file's data (fdatasync; FlushFileBuffers).
    virtual int syncData(FileHandle file);
    // The file's data and metadata, also of a directory (fsync); Windows has no directory sync.
    virtual int sync(FileHandle file);
    virtual int truncate(FileHandle file, FileOffset length);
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
