#pragma once
// One open file of a table's family, owned for its whole life (RAII over the system's handle).
// Every failure is an EngineError naming the operation, the file and the reason, so callers never
// see a bare system error. Every call to the system goes through fileCalls() (FileCalls.h, which
// also holds FileIdentity). Paths are UTF-8 (UTF-16 for the system on Windows). What File does on
// every system is File.cpp; how it opens files and what the system's error codes mean are its
// system's half, posix/File.cpp or win32/File.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/data/Errors.h"
#include "platform/data/files/FileCalls.h"

namespace files {

// What File::openNoFollow raises for an entry that is a symbolic link (a reparse point on
// Windows), so that a caller can tell it from a failure to open.
class LinkRefused : public data::EngineError {
  public:
    explicit LinkRefused(const std::string& path);
};

class File {
  public:
    enum class Mode { ReadOnly, ReadWrite };

    // Opens `path` (not inherited by child processes, never creating it, letting other
    // processes read and write it too, never waiting on a FIFO or a device); `path` is also the
    // name used in messages. Whatever is not a plain file (a FIFO, a device, a directory) is
    // refused before anything reads it.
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

    // Opens the entry `path` without following a link at its last component and without
    // waiting on a FIFO or device; nothing when there is no entry of that name. An entry that
    // is a symbolic link (a reparse point on Windows) raises LinkRefused; a directory opens for
    // reading only, whatever `mode` asks; whatever else it is,
    // identity() tells.
    static std::optional<File> openNoFollow(const std::string& path, Mode mode);

    // Creates `path` for reading and writing, failing when any entry (a link included) has that
    // name, with exactly the mode bits `permissions` (not narrowed by the umask; ignored on
    // Windows, where the file takes its folder's permissions).
    static File createExclusive(const std::string& path, std::uint32_t permissions);

    // Removes the file `path`; a file already gone is no error.
    static void remove(const std::string& path);

    // Removes the file `path` unless the system does not allow it (permissions, a read-only
    // directory, a file in use on Windows): false then. A file already gone is removed; any
    // other failure raises.
    static bool removeIfAllowed(const std::string& path);

    // The size of the file `path` (a link followed), or nothing when there is no such file (a
    // directory is none). Raises when it cannot be examined: a failure is never taken for
    // absence.
    static std::optional<FileOffset> sizeOf(const std::string& path);

    // Makes the directory entries of `directory` durable (fsync of the directory), so that a
    // file created there survives a power cut.
    static void syncDirectory(const std::string& directory);

    FileHandle handle() const { return m_handle; }
    const std::string& path() const { return m_path; }

    // The file's current size in bytes.
    FileOffset size() const;

    // Which file this is and what kind (fstat; GetFileInformationByHandle).
    FileIdentity identity() const;

    // Reads up to `length` bytes at `offset`; returns the number read (short only at the end of
    // the file). Interrupted and short reads are continued.
    std::size_t readAt(FileOffset offset, void* buffer, std::size_t length) const;

    // Writes exactly `length` bytes at `offset`: interrupted and short writes are continued; a
    // failure of the continuation raises (the bytes before it may be written).
    void writeAt(FileOffset offset, const void* buffer, std::size_t length);

    // Makes every write so far durable (fdatasync, retried when interrupted). Once a sync has
    // failed, every later one raises the same failure without asking the system again: Linux
    // reports a writeback error once and may then report success for data it never wrote.
    void syncData();

    // Cuts the file to `length` bytes.
    void truncate(FileOffset length);

    // Tries once to lock `length` bytes at `offset`, shared or exclusive. The lock belongs to
    // this open file (an open-file-description lock; on Windows a LockFileEx lock, which
    // belongs to the handle), so another File of the same file conflicts with it even in the
    // same process, and closing the file releases it. False when another holds a conflicting
    // lock on any byte of the range; other failures raise. On Windows locks are mandatory: a
    // locked byte cannot be read by anyone else, so ranges lie beyond every byte anyone reads.
    bool tryLock(FileOffset offset, FileOffset length, bool exclusive) const;

    // Releases a range taken by tryLock with the same offset and length; nothing when it is
    // not held (on both systems); any other failure raises.
    void unlock(FileOffset offset, FileOffset length) const;
    // Whether one unlock() may release ranges that adjoin and were locked apart: on POSIX a
    // lock is a set of bytes, on Windows an unlock must name a range exactly as it was locked.
    static bool unlocksAdjoiningRangesAtOnce();

    // The system's error code of the calling thread's last failed call (errno, GetLastError()).
    static unsigned long lastSystemError();
    // True when that error only says the call was interrupted and is to be made again.
    static bool isInterruption(unsigned long error);

  private:
    File(FileHandle handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}
    void close() noexcept;
    FileStatus status(const char* whatFailed) const;
    void requirePlainFile() const;
    // requirePlainFile() for a constructor that has just opened the file: the file is closed
    // again before the refusal goes on, since no destructor runs for an object whose
    // constructor raised.
    void requirePlainFileOrClose();
    // Makes the file's data and metadata durable (fsync), a directory's entries included.
    void syncEntries() const;
    [[noreturn]] void fail(const std::string& what, const std::string& reason) const;
    [[noreturn]] void failWithSystemError(const std::string& what, unsigned long error) const;

    // What the system's error codes mean (the system's half).
    static bool isNotFound(unsigned long error);
    // Removal refused by permissions, a read-only volume or a file in use.
    static bool isRemovalRefused(unsigned long error);
    // Another open file holds a conflicting lock.
    static bool isLockHeldByAnother(unsigned long error);
    // The range to unlock was not locked.
    static bool isNotLocked(unsigned long error);

#ifdef _WIN32
    static constexpr FileHandle kNoHandle = nullptr;
#else
    static constexpr FileHandle kNoHandle = -1;
#endif
    FileHandle m_handle = kNoHandle;
    std::string m_path;
    unsigned long m_syncError = 0;  // the system's error code of the first failed sync
};

}  // namespace files
