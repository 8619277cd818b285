// The Paradox driver.
//
// What it writes, and when
// ------------------------
// W1. Only the .DB file and the table's journal (CAD_CLIENTES.DB-journal, our own file) are
//     ever opened for writing. Headers, block headers, .PX/.X/.Y/.MB/.VAL files and the
//     original engine's lock files (PDOXUSRS.NET, PDOXUSRS.LCK, PARADOX.LCK, *.LCK) are never
//     written, created, truncated or deleted. Every file of the family opens without waiting (no
//     FIFO or device can block an open) and is refused unless it is a plain file, before
//     anything reads it. A table whose header contradicts its file (blocks in use against the
//     chain, block count and block size against the file's size) is read as it stands and
//     never written under, not even to undo a stopped step; edit() names the field.
// W2. A post writes only the fields it changes (those whose bytes differ from the record as
//     re-read when edit() took the lock), each whole, adjacent ones in one range. No byte of
//     another field of the record, and no byte of another record, is written, so a program
//     outside our locks that changed another field or another row keeps its change. A post that
//     changes nothing writes nothing.
// W3. Every check happens before anything is noted: field type, code page (every character
//     must be representable), length (no silent truncation), and membership of the field in
//     the primary key or in any secondary index (.Xnn/.XGn, maintained or not), decided from
//     the index header's field numbers (names and numbers that disagree: a damaged index). A
//     refused post notes nothing, keeps the row locked, and names the row, every reason at once
//     (too long and indexed) and what to do. The checks are one function (Table::checkChanges),
//     which post() runs on the record in the block (its bytes kept and put back when refused)
//     and a reader predicting a pass runs, through checkPost, on a copy while browsing.
// W4. Posted rows reach the table in journal steps (below). Row scope: each post is a step of
//     its own. Block scope: the rows posted in a block join the current step; when the cursor
//     leaves the block the step is committed once its journal would hold about a megabyte
//     (some twenty thousand rows), and always at cancel() and close().
// W5. A failed write or sync is raised from the call that committed the step (post() in row
//     scope; next(), cancel() or close() in block scope), naming the file, the reason, the
//     table and the row posted last, and the step's rows are put back from the journal. From then
//     on the table refuses edit(), post() and next(), and close() raises even when nothing else
//     fails: no call can end the pass as if it had succeeded.
// W6. close() syncs the .DB whenever the table was opened for writing, also when this open wrote
//     nothing; a failed fdatasync is reported and never retried. Since Linux 4.13 a writeback
//     error is reported once to each open file description and the failed pages are marked
//     clean, so a second fdatasync could report success without writing them: File keeps the
//     first failure and raises it again for every later sync of the same descriptor.
// W7. A table opened read-only on request answers as a writer's open would (readOnlyForWriters,
//     editRefusalLines): the file is opened for writing and closed at once, writing nothing, so
//     that a write-protected header, a missing permission, or a failing writer's open is told
//     before a pass meets it.
//
// The journal (Journal.h)
// -----------------------
// A rollback journal, ordered as SQLite's: the old bytes are durable before the table changes.
// J1. A step takes the journal lock (RowLock.h), creates the journal file if needed (and then
//     syncs the directory, so its name survives a power cut), writes the journal in one piece
//     (every range's offset, old bytes and new bytes, the header under a checksum of its own in
//     the first sector, the rest under another) and syncs it. Nothing of the step has reached
//     the table before this sync returns; so a journal whose checksums do not hold was never
//     followed by a table write.
// J2. Then the step writes its ranges into the .DB, one pwrite per range. Between them, every
//     few hundred ranges and after each sync of the step, the caller is let in
//     (ClientYield.h): a step of twenty thousand rows must not keep a window from answering.
// J3. Then the .DB is synced.
// J4. Then the journal is cut to zero bytes and synced: the commit point. Only then are the
//     step's row locks released, so another Tavelin process never reads a locked row before
//     its new bytes are in the file.
// J5. A journal with content whose lock nobody holds is hot: its process stopped between J1 and
//     J4. Opening the table for writing (and any commit) undoes it under the journal lock, once
//     J7 to J11 allow it, row by row: a record whose ranges each hold their old bytes, the step's
//     new bytes or a mix of the two gets its old bytes back (only those that differ are
//     written); a record where any range holds anything else was written by another program
//     since and is left whole as it is, so that no row holds bytes no program wrote together;
//     then the .DB is synced and the journal emptied. A read-only open that finds a hot journal
//     refuses, saying so (and naming the original engine's lock files when they are what keeps it
//     from being undone). A failure while undoing keeps the journal for the next open.
// J6. close() removes an empty journal when no other process is in a step. An empty journal that
//     survives (a power cut before the removal reached the disk, or a directory where we may
//     write files but not remove them) is not hot, and the pass still reports success.
//
// What binds a journal to its table (files/JournaledTable.h, TableLayout.h, files/JournalFormat.h)
// ------------------------------------------------------------------------------------------
// A journal is put back only into the table it was written for, as it was then; one that does
// not belong is never applied and never emptied or removed: opening the table (for writing or
// not) is refused, naming the journal and saying to move it out of the directory.
// J7. The journal records what a restart keeps of the table: the file's own number (inode; file
//     index) only where the file system keeps it for the file's life (a local disk's, NTFS's;
//     not a number a network client or a FAT driver makes up), never the device or volume
//     number, which belongs to a mount; its size; and the header fields another program changes
//     when it adds, deletes, packs, restructures or rebuilds (record and block counts, first and
//     last block, change counters, update time). Any of them different: the table is another
//     version. So a journal is put back after a remount or a reboot, and a table restored from a
//     copy onto such a disk is another file.
// J8. Every range lies inside the fields the table's opener named for the change
//     (Connection::openTableToChange; the pass names CGC and Tipo) that a post may change
//     (Alpha fields that no key or index holds), of a record slot of a data block of the chain as
//     it is now, inside the record the range names, and no two ranges overlap: never the file
//     header, a block header, past a block's last record or a free block. The journal records
//     those fields by number and name, and each must still be one the opener names, under that
//     number and name. Anything else: the journal is damaged.
// J9. Every range names the row its record held: a digest of the primary key's bytes in a keyed
//     table, of the record's bytes outside the step's ranges in an unkeyed one. A record that
//     holds another row now: the table is another version.
// J10. The journal's name is opened without following a link, and what it names must be a plain
//     file with one name whose content is ours: our whole magic and a header whose checksum
//     holds (a step, or a torn one when the rest fails its checksum), or what a power cut leaves
//     of a new journal (nothing, or a first sector of zeros, no longer than the largest journal
//     we write). Anything else (a link, a hard link, a directory, a FIFO, a device, another
//     program's file, even one beginning with our magic, a journal of a newer version) is
//     refused and left exactly as it is. A new journal is created exclusively, with the table's
//     own permissions (one that cannot take them is removed again before any write). A failed
//     listing or stat is an error, never an absence.
// J11. Every format keeps a version (JournalFormat.h), and every later build reads every earlier
//     version under the rules it was written with where they are safe: a journal of the first
//     format (no identity) is put back under J5 and J8, inside the fields the opener names; J7
//     and J9 need what it never recorded; one of the second is bound by its file index where
//     the file system keeps it, its size and header. A former journal whose checksum fails
//     cannot be told from another program's file: it is refused (J10), never discarded.
// J12. In a database opened read-only (data::OpenMode; a program that only reads, the register
//     report) a table is opened read-only whatever the file system allows and nothing of J1 to
//     J6 happens: a
//     journal with content is neither undone nor refused but reported
//     (holdsUnfinishedChange), and the rows are read as they stand.
//
// What a crash can leave
// ----------------------
// C1. The file's structure never changes (no header, chain or block-header byte is written), so
//     a crash at any moment leaves a structurally valid table.
// C2. A kill, a crash or a power cut at any moment leaves a table that, once opened for writing
//     again (J5), holds every row with all its old or all its new bytes: a step's rows are
//     either all committed or all put back, whatever part of its pwrites reached the disk.
// C3. Rows of committed steps are durable; rows of the step under way are lost (put back), and
//     the pass that wrote them has not reported success.
//
// What another process sees
// -------------------------
// P1. Another Tavelin process cannot edit a row this one holds: its edit() waits, then reports
//     "Record locked by another user.". Once the lock is released, the row's new bytes are in
//     the file (J4), and the other process's edit() re-reads them.
// P2. A reader that does not lock (any process reading the table, or another cursor's value() of
//     a block it loaded earlier) sees the rows of a step under way with their old values until
//     the step commits, and may see part of a pwrite while the kernel copies it. Nothing is
//     written from those values without edit(), which locks and re-reads.
// P3. The original engine's programs do not see our locks, nor we theirs. Their lock files in the
//     table's directory (PARADOX.LCK, PDOXUSRS.LCK, <table>.LCK, in any case) mean they may be
//     working on the tables: while any of them was there when the table was opened, nothing is
//     written to it, not even to undo a stopped step (J5): edit() refuses, naming each file with
//     its modification time and what to do; reading stays allowed (a read finding a stopped
//     step refuses as a read-only open does). They are looked for again before every step: one
//     that appeared during the pass stops it before that step writes anything (the steps
//     committed before stay), with the same message. Should one of their programs write a row all
//     the same, W2 and J5 never write a byte it changed that the pass did not change too.
//
// Locks
// -----
// L1. See RowLock.h: byte-range locks on the .DB, far beyond its data, between our own processes
//     only; closing the table (or dying) releases everything. The same on Windows (LockFileEx),
//     where locks are mandatory: a locked byte cannot be read through another handle, so no
//     byte anyone reads is ever locked.
// L2. Row scope: edit() takes the row's lock with a bounded wait; post() releases it once its
//     step has committed; cancel() and moving on release it.
// L3. Block scope (DriverOptions): edit() locks the row's whole block and re-reads it once; the
//     lock stays while the cursor is in the block, and after it leaves until the step holding
//     the block's posted rows commits (W4, J4). A block in which nothing was posted is released
//     as soon as the cursor leaves it. The locks a step kept are released together when it
//     commits, exactly those (on POSIX adjoining blocks in one call).
//
// Memory: two block buffers (at most 32 KiB each), the chain's block list (4 bytes per block)
// and the current step (about a megabyte at most), whatever the table's size. Work per row:
// row scope, edit = lock + one read, post = a step with three syncs; block scope, post = a copy
// in memory and one pwrite per changed range at the commit, and per block a read, a lock and a
// read under it; per step three syncs and the unlocks of its blocks (on POSIX one call for
// each run of adjoining blocks).
//
// The two systems
// ---------------
// The file access has a POSIX and a Win32 half (posix/, win32/: File, FileCalls, FileSystem);
// everything above them, these rules included, is one. Windows differs in three points: the
// directory sync of J1 is NTFS's own (the journal's flush commits the log that holds its name),
// a sync is FlushFileBuffers, and calls are never interrupted (no EINTR).
//
// I/O faults
// ----------
// Every call to the file system (open, create, read, write, sync, truncation, unlink, stat, the
// directory listing and the byte-range locks) goes through the process's FileCalls
// (FileCalls.h), the system's own unless a test installs a fault plan. EINTR is retried and a
// short read or write is continued; any other failure is an EngineError naming the operation,
// the file and the reason. A listing or a stat that fails is such an error, never an empty
// directory or a missing file.
//
// Names
// -----
// The table's files, its journal and the original engine's lock files are found by comparing
// names by ASCII case only (platform/text/AsciiCase.h), never by the locale's rules, which the
// program takes from the environment (under a Turkish locale 'I' and 'i' are not each other's
// case).

#include "platform/data/paradox/ParadoxDriver.h"
#include "platform/data/files/FileTexts.h"

#include <filesystem>

#include "platform/data/EngineConfiguration.h"
#include "platform/data/Errors.h"
#include "platform/data/files/FileSystem.h"
#include "platform/data/paradox/ParadoxTable.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/text/AsciiCase.h"

namespace paradox {
namespace {

class Connection final : public data::Connection {
  public:
    Connection(std::string directory, DriverOptions options, data::OpenMode mode)
        : m_directory(std::move(directory)), m_options(options), m_mode(mode) {}

    std::unique_ptr<data::TableCursor> openTable(const std::string& tableName) override {
        return std::make_unique<Table>(m_directory, tableName, m_options, m_mode);
    }

    std::unique_ptr<data::TableCursor> openTableToChange(
        const std::string& tableName, const std::vector<std::string>& changeableFields) override {
        return std::make_unique<Table>(m_directory, tableName, m_options, m_mode, changeableFields);
    }

  private:
    std::string m_directory;
    DriverOptions m_options;
    data::OpenMode m_mode;
};

std::string paramValue(const data::ParamList& params, const std::string& name) {
    const data::Param* param = data::findParam(params, name);
    return param ? param->value : std::string();
}

class Driver final : public data::Driver {
  public:
    explicit Driver(DriverOptions options) : m_options(options) {}

    std::string name() const override { return "STANDARD"; }

    data::ParamList defaultParams() const override {
        return {{"PATH", ""}, {"DEFAULT DRIVER", "PARADOX"}, {"ENABLE BCD", "FALSE"}};
    }

    // Paradox tables in a directory have no login; the password is not used (encrypted
    // tables are refused when opened).
    std::unique_ptr<data::Connection> connect(const data::ParamList& params,
                                              const std::string& /*password*/,
                                              data::OpenMode mode) override {
        const std::string defaultDriver = paramValue(params, "DEFAULT DRIVER");
        if (!defaultDriver.empty() && !text::equalsIgnoringAsciiCase(defaultDriver, "PARADOX")) {
            throw data::EngineError(
                {texts::kOnlyParadoxTables, "DEFAULT DRIVER: " + defaultDriver});
        }
        const std::string pathAsGiven = paramValue(params, "PATH");
        const std::string directory = directoryFromPathParam(pathAsGiven);
        if (!files::isDirectory(directory)) {
            throw data::EngineError({texts::kDirectoryNotFound,
                                     files::texts::directoryLine(pathAsGiven),
                                     texts::kCheckThePath});
        }
        return std::make_unique<Connection>(directory, m_options, mode);
    }

  private:
    DriverOptions m_options;
};

}  // namespace

std::string directoryFromPathParam(const std::string& path) {
    if (path.empty()) {
        const std::u8string current = std::filesystem::current_path().u8string();
        return std::string(current.begin(), current.end());
    }
    std::string directory = files::nativePath(data::EngineConfiguration::current().localPath(path));
    // The root ("/", "C:\") keeps its separator.
    const bool driveRoot = directory.size() == 3 && directory[1] == ':';
    while (directory.size() > 1 && !driveRoot &&
           files::kPathSeparators.find(directory.back()) != std::string_view::npos) {
        directory.pop_back();
    }
    return directory;
}

std::unique_ptr<data::Driver> makeDriver(DriverOptions options) {
    return std::make_unique<Driver>(options);
}

}  // namespace paradox
