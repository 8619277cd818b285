#pragma once
// Locks between Tavelin's own processes, as byte-range locks on the table's .DB file itself
// (File::tryLock: open-file-description locks, LockFileEx on Windows). They write nothing: no
// lock file is created, and the original engine's lock files are never touched. They belong to
// the open file that took them, so closing the table (or the death of the process, however
// abrupt) drops them. They do not exclude users of the original engine, which does not look at
// them.
//
// The locked bytes lie far beyond any Paradox file (from 2^62 on), so they can never meet a
// byte range that some other program locks or reads inside the file (Windows locks are
// mandatory: a locked byte cannot be read through another handle):
//   kJournalLockOffset           exclusive while a process writes, commits or rolls back a step
//                                of the table's journal (Journal.h); a journal with content
//                                whose lock nobody holds was left by a process that stopped
//   kTableLockOffset             shared while a table is open; taken exclusively by nothing
//                                yet, kept for maintenance work that must have the table alone
//   kRowLockBase + filePosition  a row's lock byte (filePosition: the record's offset in the
//                                .DB). A block's rows are locked together by one range over
//                                the block's span (see ParadoxDriver.cpp, "Locks").

#include <chrono>
#include <vector>

#include "platform/data/files/FileCalls.h"

namespace files {

class File;

constexpr FileOffset kTableLockOffset = FileOffset(1) << 62;
constexpr FileOffset kRowLockBase = kTableLockOffset + 1;
constexpr FileOffset kJournalLockOffset = kTableLockOffset - 1;

enum class LockKind { Shared, Exclusive };

struct LockRange {
    FileOffset offset = 0;
    FileOffset length = 1;
};

// Tries once to lock `range` of `file`; false when another open file holds a conflicting lock
// on any byte of it. Other failures raise EngineError.
bool tryLock(const File& file, LockRange range, LockKind kind);

// Retries tryLock every few milliseconds for up to `wait`; false when it never succeeded.
bool lockWithin(const File& file, LockRange range, LockKind kind, std::chrono::milliseconds wait);

// Releases `range`, as locked before (nothing when it is not held).
void unlock(const File& file, LockRange range);

// Releases each of `ranges`, as locked before; where the system allows, ranges that adjoin
// (one ending where the next begins, as the blocks of a step mostly do) in one call.
void unlockAll(const File& file, const std::vector<LockRange>& ranges);

}  // namespace files
