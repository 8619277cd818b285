#pragma once
// The Paradox driver ("STANDARD"): tables of Paradox 3.0 to 7 in a directory, read in their
// stored order and patched in place, never changing their structure (see the design note at
// the top of ParadoxDriver.cpp).

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/data/Driver.h"

namespace paradox {

// What edit() locks against other Tavelin processes.
enum class LockScope {
    // The row only, from edit() to post() or cancel(): the components' contract. Costs a lock,
    // a read, a write and an unlock per row.
    Row,
    // The row's whole block, from the first edit() in the block until the cursor leaves the
    // block, cancel() or close(): a posted row stays locked (against Tavelin processes only)
    // while the cursor is still in its block, and is written when the block is released. The
    // block is re-read once when the lock is taken, so a pass costs a lock, a read, a few
    // writes and an unlock per block.
    Block,
};

struct DriverOptions {
    // How long edit() waits for a row that another Tavelin process holds before it reports
    // "Record locked by another user.".
    std::chrono::milliseconds rowLockWait{2000};
    LockScope lockScope = LockScope::Row;
    // Block scope: a step is committed once its journal would hold this many bytes (the default
    // puts some twenty thousand rows in a step, to share the journal's three syncs). Tests and
    // the crash harness set it small, so that a pass spans several steps.
    std::size_t stepJournalBytes = std::size_t(1) << 20;
};

// The driver, with default parameters "PATH" (empty: the current directory),
// "DEFAULT DRIVER" = "PARADOX" and "ENABLE BCD" = "FALSE". In a database opened read-only
// (data::OpenMode) every table opens read-only whatever the file system allows, so nothing is
// ever written, synced, created or removed (no journal is recovered, J5, nor removed, J6). A
// table whose journal holds an unfinished step is read as it stands, its rows possibly half
// written, and says so (TableCursor::holdsUnfinishedChange).
std::unique_ptr<data::Driver> makeDriver(DriverOptions options = {});

// The local directory a "PATH" parameter names: a site's path through the engine
// configuration's drive map, with the system's separators ('/'; '\\' on Windows); an empty path
// is the current directory.
// A site's "C:\Sistemas\Dados" names a local directory when drive C is mapped.
std::string directoryFromPathParam(const std::string& path);

}  // namespace paradox
