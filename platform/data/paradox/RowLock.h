#pragma once
// Locks between Tavelin's own processes, as open-file-description byte-range locks
// (F_OFD_SETLK) on the table's .DB file itself. They write nothing: no lock file is created,
// and the original engine's lock files are never touched. They belong to the descriptor that
// took them, so closing the table (or the death of the process, however abrupt) drops them.
// They do not exclude users of the original engine, which does not look at them.
//
// The locked bytes lie far beyond any Paradox file (from 2^62 on), so they can never meet a
// byte range that some other program locks inside the file:
//   kJournalLockOffset           exclusive while a process writes, commits or rolls back a step
//                                of the table's journal (Journal.h); a journal with content
//                                whose lock nobody holds was left by a process that stopped
//   kTableLockOffset             shared while a table is open; taken exclusively by nothing
//                                yet, kept for maintenance work that must have the table alone
//   kRowLockBase + filePosition  a row's lock byte (filePosition: the record's offset in the
//                                .DB). A block's rows are locked together by one range over
//                                the block's span (see ParadoxDriver.cpp, "Locks").

#include <sys/types.h>

#include <chrono>

namespace paradox {

constexpr off_t kTableLockOffset = off_t(1) << 62;
constexpr off_t kRowLockBase = kTableLockOffset + 1;
constexpr off_t kJournalLockOffset = kTableLockOffset - 1;

enum class LockKind { Shared, Exclusive };

struct LockRange {
    off_t offset = 0;
    off_t length = 1;
};

// Tries once to lock `range` of the file behind `fd`; false when another descriptor holds a
// conflicting lock on any byte of it. Other failures raise EngineError.
bool tryLock(int fd, LockRange range, LockKind kind);

// Retries tryLock every few milliseconds for up to `wait`; false when it never succeeded.
bool lockWithin(int fd, LockRange range, LockKind kind, std::chrono::milliseconds wait);

// Releases `range` (nothing when none of it is held).
void unlock(int fd, LockRange range);

}  // namespace paradox
