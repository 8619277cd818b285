// The system calls of FileCalls.h on POSIX.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <cerrno>

#include "platform/data/files/FileCalls.h"

namespace files {
namespace {

// Leaves indexKept as it was: that answer needs an open descriptor, which a lookup by path lacks.
void fill(const struct stat& info, FileStatus& status) {
    status.size = FileOffset(info.st_size);
    status.directory = S_ISDIR(info.st_mode);
    status.identity.volume = std::uint64_t(info.st_dev);
    status.identity.index = std::uint64_t(info.st_ino);
    status.identity.links = std::uint64_t(info.st_nlink);
    status.identity.regularFile = S_ISREG(info.st_mode);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
    status.identity.permissions = std::uint32_t(info.st_mode & 07777);
}

// Whether the file system of `fd` keeps its inode numbers across mounts: the local disk file
// systems do; a network client (CIFS without server inode numbers), FUSE or FAT may make them up.
bool keepsInodeNumbers(int fd) {
#ifdef __linux__
    struct statfs info {};
    // A failed query counts as not kept, so an inode number is relied on only when its file system
    // is known.
    if (::fstatfs(fd, &info) != 0) {
        return false;
    }
    // Where f_type is a signed 32-bit number, a value such as 0xF2F52010 reads as negative; the
    // unsigned cast lets it match its case.
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // XFS
        case 0x9123683E:  // Btrfs
        case 0xF2F52010:  // F2FS
        case 0x2FC12FC1:  // ZFS
        case 0x3153464A:  // JFS
        case 0x52654973:  // ReiserFS
        case 0x01021994:  // tmpfs
            return true;
        default:
            return false;
    }
#else
    (void)fd;
    return false;
#endif
}

// Serves locking and unlocking alike and never waits: a conflict returns -1 at once, with the
// reason in errno. The lock belongs to the open file description, so closing another descriptor
// opened separately on the same file does not drop it. A length of 0 would reach from offset to
// the end of any possible file.
int setLock(int fd, FileOffset offset, FileOffset length, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(offset);
    lock.l_len = off_t(length);
    lock.l_pid = 0;  // required for open-file-description locks
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

std::int64_t FileCalls::read(FileHandle file, void* buffer, std::size_t length, FileOffset offset) {
    // Leaves the file position alone. It may return fewer bytes than asked, and 0 at the end of
    // the file.
    return ::pread(file, buffer, length, off_t(offset));
}

std::int64_t FileCalls::write(FileHandle file, const void* buffer, std::size_t length,
                              FileOffset offset) {
    return ::pwrite(file, buffer, length, off_t(offset));
}

int FileCalls::syncData(FileHandle file) {
    // Flushes the data and the metadata needed to read it back, such as a changed size, but may
    // leave timestamps behind.
    return ::fdatasync(file);
}

int FileCalls::sync(FileHandle file) {
    return ::fsync(file);
}

int FileCalls::truncate(FileHandle file, FileOffset length) {
    return ::ftruncate(file, off_t(length));
}

FileHandle FileCalls::open(const std::string& path, const OpenFlags& how) {
    // The mode counts only when the flags can create a file, and the umask narrows it.
    return ::open(path.c_str(), how.flags, mode_t(how.mode));
}

int FileCalls::unlink(const std::string& path) {
    return ::unlink(path.c_str());
}

int FileCalls::setPermissions(FileHandle file, std::uint32_t permissions) {
    // Unlike the mode given to open, these bits are not narrowed by the umask.
    return ::fchmod(file, mode_t(permissions));
}

int FileCalls::stat(const std::string& path, FileStatus& status) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return -1;
    }
    fill(info, status);
    return 0;
}

int FileCalls::fstat(FileHandle file, FileStatus& status) {
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        return -1;
    }
    fill(info, status);
    // Set after fill, and true only for a regular file; the && spares anything else the file
    // system query.
    status.identity.indexKept = S_ISREG(info.st_mode) && keepsInodeNumbers(file);
    return 0;
}

DirectoryHandle FileCalls::openDirectory(const std::string& directory) {
    return ::opendir(directory.c_str());
}

int FileCalls::readDirectory(DirectoryHandle listing, std::string& name) {
    // readdir returns nothing both at the end and on a failure; only errno tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(static_cast<DIR*>(listing));
    if (!entry) {
        return errno == 0 ? 0 : -1;
    }
    // Copied out because a later readdir on the same listing may overwrite the entry.
    name = entry->d_name;
    return 1;
}

void FileCalls::closeDirectory(DirectoryHandle listing) {
    ::closedir(static_cast<DIR*>(listing));
}

int FileCalls::lock(FileHandle file, FileOffset offset, FileOffset length, bool exclusive) {
    // A shared lock needs a descriptor open for reading, an exclusive one a descriptor open for
    // writing.
    return setLock(file, offset, length, exclusive ? F_WRLCK : F_RDLCK);
}

int FileCalls::unlock(FileHandle file, FileOffset offset, FileOffset length) {
    // One call may span several locks taken separately, which is what lets unlockAll join
    // adjoining ranges.
    return setLock(file, offset, length, F_UNLCK);
}

}  // namespace files
