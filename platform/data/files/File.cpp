// What File is on every system: ownership of the handle, whole reads and writes, syncs, locks and

// the failures named, made of the calls of FileCalls. What only the system decides (how a file is
// opened, what its error codes mean) is in posix/File.cpp and win32/File.cpp.

#include "platform/data/files/File.h"
#include "platform/data/files/FileTexts.h"

#include <utility>

#include "platform/os/SystemError.h"

#include "platform/text/FileNameText.h"

namespace files {
namespace {

constexpr const char* kSyncFailed = texts::kSyncFailed;

// `call` made again while the system says it was interrupted; its last result.
template <typename Call>
int retried(Call call) {
    // The error code is looked at only after a failed result, since a successful call may leave an
    // old one behind.
    int rc = 0;
    do {
        rc = call();
    } while (rc != 0 && File::isInterruption(File::lastSystemError()));
    return rc;
}

// For the static methods, which have a path but no File; fail() does the same with m_path.
[[noreturn]] void failOn(const std::string& what, const std::string& path, unsigned long error) {
    throw data::EngineError({what, texts::fileLine(text::fileNameToCp1252(path)),
                             data::reasonLine(os::systemErrorText(os::SystemErrorCode(error)))});
}

}  // namespace

LinkRefused::LinkRefused(const std::string& path)
    : data::EngineError({texts::kSymbolicLink, texts::fileLine(text::fileNameToCp1252(path))}) {}

File::~File() {
    close();
}

// The source is left with kNoHandle, so the handle keeps a single owner and is not closed twice.
// The sync error moves along, so a file whose sync failed still refuses syncData() in its new
// owner.
File::File(File&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoHandle)),
      m_path(std::move(other.m_path)),
      m_syncError(other.m_syncError) {}

File& File::operator=(File&& other) noexcept {
    // Without this check, assigning a File to itself would close the very handle it is to keep.
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, kNoHandle);
        m_path = std::move(other.m_path);
        m_syncError = other.m_syncError;
    }
    return *this;
}

// Asks again for whatever is still missing. With length 100 and a first read of 60, the next call
// asks for 40 bytes at offset + 60; if that gives 0, the file has ended and the result is 60. A
// length of 0 makes no call.
std::size_t File::readAt(FileOffset offset, void* buffer, std::size_t length) const {
    auto* out = static_cast<char*>(buffer);
    FileCalls& calls = fileCalls();
    std::size_t done = 0;
    while (done < length) {
        const std::int64_t n =
            calls.read(m_handle, out + done, length - done, offset + FileOffset(done));
        if (n < 0) {
            // Taken at once, before another call can replace the thread's error code.
            const unsigned long error = lastSystemError();
            if (isInterruption(error)) {
                // `done` has not moved, so the same range is asked for again.
                continue;
            }
            failWithSystemError(texts::kCannotRead, error);
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    return done;
}

// Follows the loop of readAt(), except that there is no short result: it either returns with every
// byte written or raises.
void File::writeAt(FileOffset offset, const void* buffer, std::size_t length) {
    const auto* in = static_cast<const char*>(buffer);
    FileCalls& calls = fileCalls();
    std::size_t done = 0;
    while (done < length) {
        const std::int64_t n =
            calls.write(m_handle, in + done, length - done, offset + FileOffset(done));
        if (n < 0) {
            const unsigned long error = lastSystemError();
            if (isInterruption(error)) {
                continue;
            }
            failWithSystemError(texts::kCannotWrite, error);
        }
        // A write of 0 bytes leaves no system error to report and `done` unchanged, so going on
        // could loop forever. It is raised with a reason of its own.
        if (n == 0) {
            fail(texts::kCannotWrite, texts::kWroteNothing);
        }
        done += std::size_t(n);
    }
}

void File::remove(const std::string& path) {
    if (fileCalls().unlink(path) != 0 && !isNotFound(lastSystemError())) {
        failOn(texts::kCannotRemove, path, lastSystemError());
    }
}

bool File::removeIfAllowed(const std::string& path) {
    if (fileCalls().unlink(path) == 0) {
        return true;
    }
    // The code is kept in a variable because two tests and the message all need the same one.
    const unsigned long error = lastSystemError();
    if (isNotFound(error)) {
        return true;
    }
    if (isRemovalRefused(error)) {
        return false;
    }
    failOn(texts::kCannotRemove, path, error);
}

// Size and kind come from a single stat call, so both describe the same moment. Only a not-found
// error or a directory gives nothing.
std::optional<FileOffset> File::sizeOf(const std::string& path) {
    FileStatus status;
    if (fileCalls().stat(path, status) != 0) {
        const unsigned long error = lastSystemError();
        if (isNotFound(error)) {
            return std::nullopt;
        }
        failOn(texts::kCannotExamine, path, error);
    }
    if (status.directory) {
        return std::nullopt;
    }
    return status.size;
}

// Asked of the system each time and not remembered, so a change made through another handle is
// seen.
FileOffset File::size() const {
    return status(texts::kCannotReadSize).size;
}

FileIdentity File::identity() const {
    return status(texts::kCannotExamine).identity;
}

void File::requirePlainFile() const {
    if (!identity().regularFile) {
        throw data::EngineError({texts::kNotAPlainFile,
                                 texts::fileLine(text::fileNameToCp1252(m_path)),
                                 texts::kNotAPlainFileWhatToDo});
    }
}

void File::requirePlainFileOrClose() {
    // Catches everything, so that the handle is also closed when identity() itself fails, not just
    // when the file is of the wrong kind.
    try {
        requirePlainFile();
    } catch (...) {
        close();
        throw;
    }
}

// The one way to fstat for size() and identity(); `whatFailed` lets the message name the operation
// the caller was doing.
FileStatus File::status(const char* whatFailed) const {
    FileStatus status;
    if (fileCalls().fstat(m_handle, status) != 0) {
        failWithSystemError(whatFailed, lastSystemError());
    }
    return status;
}

void File::syncData() {
    // 0 means that no sync has failed yet.
    if (m_syncError != 0) {
        failWithSystemError(kSyncFailed, m_syncError);
    }
    FileCalls& calls = fileCalls();
    if (retried([&] { return calls.syncData(m_handle); }) != 0) {
        // Stored before raising, so that the check above stops each later call on this File. The
        // interrupted calls that retried() repeats never get here.
        m_syncError = lastSystemError();
        failWithSystemError(kSyncFailed, m_syncError);
    }
}

// Neither reads nor sets m_syncError: a failure here does not block syncData(), nor the other way
// round.
void File::syncEntries() const {
    FileCalls& calls = fileCalls();
    if (retried([&] { return calls.sync(m_handle); }) != 0) {
        failWithSystemError(kSyncFailed, lastSystemError());
    }
}

void File::truncate(FileOffset length) {
    FileCalls& calls = fileCalls();
    if (retried([&] { return calls.truncate(m_handle, length); }) != 0) {
        failWithSystemError(texts::kCannotShorten, lastSystemError());
    }
}

// Only an interrupted call is repeated. A range held by another gives false at once, so any
// waiting is up to the caller.
bool File::tryLock(FileOffset offset, FileOffset length, bool exclusive) const {
    FileCalls& calls = fileCalls();
    if (retried([&] { return calls.lock(m_handle, offset, length, exclusive); }) == 0) {
        return true;
    }
    const unsigned long error = lastSystemError();
    // Must be tested before raising, because the system reports a conflicting lock as a failed
    // call like any other.
    if (isLockHeldByAnother(error)) {
        return false;
    }
    throw data::EngineError(std::vector<std::string>{
        texts::kCannotLockTable,
        data::reasonLine(os::systemErrorText(os::SystemErrorCode(error)))});
}

// A range not held is nothing on both systems: POSIX unlocks it without a word, Windows says
// ERROR_NOT_LOCKED. Every other failure raises.
void File::unlock(FileOffset offset, FileOffset length) const {
    FileCalls& calls = fileCalls();
    if (retried([&] { return calls.unlock(m_handle, offset, length); }) != 0) {
        const unsigned long error = lastSystemError();
        if (!isNotLocked(error)) {
            throw data::EngineError(std::vector<std::string>{
                texts::kCannotUnlockTable,
                data::reasonLine(os::systemErrorText(os::SystemErrorCode(error)))});
        }
    }
}

// Builds the message in a fixed order: what failed, the file, the reason.
void File::fail(const std::string& what, const std::string& reason) const {
    throw data::EngineError(
        {what, texts::fileLine(text::fileNameToCp1252(m_path)), data::reasonLine(reason)});
}

// Takes the code as an argument instead of asking for it here, so callers can save it right after
// the failed call.
void File::failWithSystemError(const std::string& what, unsigned long error) const {
    fail(what, os::systemErrorText(os::SystemErrorCode(error)));
}

}  // namespace files
