#pragma once
// The system calls through which every File and the directory listing reach the file system:
// the system's own, unless a test has installed others to inject I/O faults (the fault plans live
// in the tests). Each behaves as the system call it stands for (posix/FileCalls.cpp: open,
// pread, pwrite, fdatasync, fsync, ftruncate, unlink, stat, fstat, opendir/readdir/closedir,
// fchmod, fcntl's open-file-description locks; win32/FileCalls.cpp: CreateFileW, ReadFile and
// WriteFile at an offset, FlushFileBuffers, SetFilePointerEx with SetEndOfFile, DeleteFileW,
// GetFileAttributesExW, GetFileType with GetFileInformationByHandle, FindFirstFileW/
// FindNextFileW/FindClose, LockFileEx, UnlockFileEx): -1 (or the failed handle) on failure with
// the system's error where the system leaves it (errno; GetLastError() on Windows), and a byte
// count that may fall short of the length asked. File retries EINTR, continues short transfers
// and turns every other failure into an EngineError. Paths are UTF-8 (UTF-16 for the system on
// Windows), so that a fault plan can tell files by their names.

#include <cstddef>
#include <cstdint>
#include <string>

namespace files {

// The system's handle of an open file: a descriptor, or a HANDLE on Windows.
#ifdef _WIN32
using FileHandle = void*;
#else
using FileHandle = int;
#endif

// A position or a length in a file, 64 bits wide on every system.
using FileOffset = std::int64_t;

// The handle open gives on failure: -1, INVALID_HANDLE_VALUE on Windows.
inline FileHandle failedFileHandle() {
#ifdef _WIN32
    return reinterpret_cast<FileHandle>(std::intptr_t(-1));
#else
    return -1;
#endif
}

// How open opens a file, in the system's own terms.
struct OpenFlags {
#ifdef _WIN32
    unsigned long access = 0;       // CreateFileW's desired access (GENERIC_READ ...)
    unsigned long disposition = 0;  // OPEN_EXISTING, CREATE_NEW ...
    unsigned long attributes = 0;   // flags and attributes (FILE_FLAG_OPEN_REPARSE_POINT ...)
#else
    int flags = 0;          // O_RDWR, O_CREAT, O_NOFOLLOW ...
    unsigned int mode = 0;  // the mode bits of a file created
#endif
};

// What the system says of an open file: which file it is on its volume, how many names it has
// and whether it is a plain file.
struct FileIdentity {
    std::uint64_t volume = 0;  // st_dev; the volume serial number on Windows
    std::uint64_t index = 0;   // st_ino; the file index on Windows
    // Whether the file system keeps `index` for the file's whole life, across mounts and
    // restarts: a local disk's inode number (ext4, XFS, Btrfs ...), NTFS's and ReFS's file
    // reference. Not a number a network client or a FAT driver makes up. `volume` is never
    // kept: it belongs to a mount, not to the disk.
    bool indexKept = false;
    std::uint64_t links = 0;        // the number of names (hard links) of the file
    bool regularFile = false;       // not a directory, FIFO, device, socket or reparse point
    std::uint32_t permissions = 0;  // the POSIX mode bits (07777); 0 on Windows

    // The same file (volume and index), whatever its names.
    bool sameFileAs(const FileIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
};

// What stat says of a file. By path on Windows (GetFileAttributesExW) the identity holds only
// regularFile: volume, index and links come from a handle.
struct FileStatus {
    FileOffset size = 0;
    bool directory = false;
    // A reparse point (a symbolic link, a junction) on Windows, seen when a handle was opened
    // without following it; never on POSIX, where open refuses to open a link itself.
    bool link = false;
    FileIdentity identity;
};

// A directory listing under way: a DIR*, or on Windows the find handle with the entry
// FindFirstFileW gave.
using DirectoryHandle = void*;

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

    // Opens `path`; the handle, or failedFileHandle(). On Windows the handle is shared for
    // reading, writing and deleting, and never inherited by child processes.
    virtual FileHandle open(const std::string& path, const OpenFlags& how);
    virtual int unlink(const std::string& path);
    // The status of the file `path`, a link followed (stat; GetFileAttributesExW).
    virtual int stat(const std::string& path, FileStatus& status);
    // The status of an open file (fstat; GetFileType and GetFileInformationByHandle).
    virtual int fstat(FileHandle file, FileStatus& status);

    // Starts listing `directory`: the listing, or nullptr on failure.
    virtual DirectoryHandle openDirectory(const std::string& directory);
    // The next entry's name into `name`: 1, 0 when there is none left, -1 on failure.
    virtual int readDirectory(DirectoryHandle listing, std::string& name);
    virtual void closeDirectory(DirectoryHandle listing);

#ifndef _WIN32
    // fchmod: sets the mode bits of an open file. Windows has none (a file takes its folder's
    // inherited permissions), so the call is not made there.
    virtual int setPermissions(FileHandle file, std::uint32_t permissions);
#endif

    // Tries once to lock `length` bytes at `offset`, shared or exclusive; -1 also when another
    // holds the range (errno EAGAIN or EACCES; ERROR_LOCK_VIOLATION or ERROR_IO_PENDING).
    virtual int lock(FileHandle file, FileOffset offset, FileOffset length, bool exclusive);
    virtual int unlock(FileHandle file, FileOffset offset, FileOffset length);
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

}  // namespace files
