#include "platform/data/files/Journal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "platform/data/ClientYield.h"
#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/JournalFormat.h"
#include "platform/data/files/RowLock.h"
#include "platform/text/FileNameText.h"

namespace files {
namespace {

// Far more than any step writes (a step is about a megabyte): a larger file is not our journal.
constexpr std::uint64_t kMaxJournalSize = std::uint64_t(1) << 30;
// A step's commit takes a few syncs; a process holding the lock longer than this has hung.
constexpr std::chrono::milliseconds kMinLockWait{10'000};

// A step writes thousands of ranges (one a row); its caller is let in after this many of them
// and after each sync (ClientYield.h), so that a commit does not keep a window from answering.
constexpr std::size_t kRangesBetweenYields = 256;

constexpr LockRange kJournalLock{kJournalLockOffset, 1};

const char* const kMoveItOut =
    "It was not applied and is left as it is. Move it out of the table's directory (keep it "
    "until the table is known to be whole), then try again.";

}  // namespace

// The journal lock, held for the life of the object. A process holds it from before it writes
// a step's journal until that journal is emptied (J1 to J4), so a journal with content whose
// lock is free was left by a process that stopped (J5).
class Journal::LockGuard {
  public:
    LockGuard(const File& table, LockKind kind, std::chrono::milliseconds wait,
              const std::string& journalPath)
        : m_table(table) {
        if (!lockWithin(m_table, kJournalLock, kind, wait)) {
            throw data::EngineError(
                {"Another Tavelin process is writing this table and does not finish its change.",
                 "Table: " + text::fileNameToCp1252(table.path()),
                 "Journal: " + text::fileNameToCp1252(journalPath),
                 "Close the other Tavelin programs that use the table, then try again."});
        }
    }
    ~LockGuard() { unlock(m_table, kJournalLock); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    const File& m_table;
};

Journal::Journal(File& table, std::string directory, std::string path, const JournaledTable& layout,
                 std::chrono::milliseconds lockWait)
    : m_table(table),
      m_directory(std::move(directory)),
      m_path(std::move(path)),
      m_layout(layout),
      m_lockWait(std::max(lockWait, kMinLockWait)),
      m_nonce(std::random_device{}()) {}

void Journal::refuse(const std::string& what, const std::string& reason) const {
    std::vector<std::string> lines = {what, "Table: " + text::fileNameToCp1252(m_table.path()),
                                      "Journal: " + text::fileNameToCp1252(m_path)};
    if (!reason.empty()) {
        lines.push_back("Reason: " + reason);
    }
    lines.emplace_back(kMoveItOut);
    throw data::EngineError(lines);
}

std::optional<File> Journal::openExisting(bool forWriting) const {
    const char* const notOurs =
        "The file under the table's journal name is not a journal of this program.";
    std::optional<File> journal;
    try {
        journal =
            File::openNoFollow(m_path, forWriting ? File::Mode::ReadWrite : File::Mode::ReadOnly);
    } catch (const LinkRefused&) {
        refuse(notOurs, "it is a symbolic link");
    }
    if (!journal) {
        return journal;
    }
    const FileIdentity identity = journal->identity();
    if (!identity.regularFile) {
        refuse(notOurs, "it is not a plain file");
    }
    if (identity.links != 1) {
        refuse(notOurs, "it has " + std::to_string(identity.links) +
                            " names (hard links), so it is also another file");
    }
    return journal;
}

StoredJournal Journal::examine(const File& journal) const {
    const FileOffset size = journal.size();
    if (std::uint64_t(size) > kMaxJournalSize) {
        refuse("The file under the table's journal name is not a journal of this program.",
               "it is larger than any journal this program writes");
    }
    m_content.resize(static_cast<std::size_t>(size));
    m_content.resize(journal.readAt(0, m_content.data(), m_content.size()));
    StoredJournal stored = parseJournal({m_content.data(), m_content.size()});
    requireApplicable(stored);
    return stored;
}

void Journal::requireApplicable(const StoredJournal& stored) const {
    using Content = StoredJournal::Content;
    if (stored.content == Content::Foreign) {
        refuse("The file under the table's journal name is not a journal of this program.",
               "its content is not a journal's");
    }
    if (stored.content == Content::NewerVersion) {
        refuse("The table's journal was written by a newer version of Tavelin.",
               "only that version can undo its step");
    }
    if (stored.content != Content::Step) {
        return;
    }
    const char* const stale =
        "The table's journal was left by a pass over an earlier version of the table.";
    const char* const damaged =
        "The table's journal is damaged: it would write where a pass never writes.";
    if (stored.version >= 2) {
        // J7: the same file, in the same state.
        const TableSnapshot now = m_layout.snapshot(m_table);
        if (now.volume != stored.table.volume || now.index != stored.table.index) {
            refuse(stale, "the table file has been replaced since");
        }
        if (now.size != stored.table.size || now.header != stored.table.header) {
            refuse(stale, "rows have been added, deleted or moved since, or the table was rebuilt");
        }
    }
    // J8: every range inside the fields a post may change, of a record of the chain as it is.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::map<std::uint64_t, std::vector<RecordRun>> runsOf;
    for (const StoredRange& range : stored.ranges) {
        const std::optional<std::uint64_t> record = m_layout.recordSlotOf(range.offset);
        if (!record || (stored.version >= 2 && *record != range.recordStart) ||
            !m_layout.mayWrite(
                {range.offset - *record, range.offset - *record + std::uint64_t(range.length)})) {
            refuse(damaged, "a range at byte " + std::to_string(range.offset) +
                                " lies outside the fields a pass writes");
        }
        spans.emplace_back(range.offset, range.offset + range.length);
        runsOf[*record].emplace_back(range.offset - *record, range.offset - *record + range.length);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second) {
            refuse(damaged, "two ranges overlap at byte " + std::to_string(spans[i].first));
        }
    }
    if (stored.version < 2) {
        return;  // written before rows were identified: the structural rules are all it has
    }
    // J9: each record still holds the row the step changed.
    std::string record(m_layout.recordSize(), '\0');
    for (const StoredRange& range : stored.ranges) {
        m_table.readAt(FileOffset(range.recordStart), record.data(), record.size());
        if (m_layout.rowIdentity(record, runsOf[range.recordStart]) != range.row) {
            refuse(stale, "the record at byte " + std::to_string(range.recordStart) +
                              " no longer holds the row the pass changed");
        }
    }
}

void Journal::commit(const JournalStep& step) {
    if (step.empty()) {
        return;
    }
    const LockGuard guard(m_table, LockKind::Exclusive, m_lockWait, m_path);
    std::optional<File> journal = openExisting(true);
    if (!journal) {
        // J10: created exclusively, with the table's own permissions.
        journal = File::createExclusive(m_path, m_table.identity().permissions);
        File::syncDirectory(m_directory);  // J1: the name survives a power cut
    } else if (journal->size() != 0) {
        undo(examine(*journal), *journal);  // J5: a stopped step is undone before ours begins
    }
    serialiseJournal(step, m_layout.snapshot(m_table), ++m_nonce, m_buffer);
    journal->writeAt(0, m_buffer.data(), m_buffer.size());
    journal->syncData();  // J1: the old bytes are durable before the table changes
    data::yieldToClient();
    try {
        std::size_t written = 0;
        for (const JournalStep::Range& range : step.ranges()) {
            m_table.writeAt(FileOffset(range.offset), step.newBytes(range).data(), range.length);
            if (++written % kRangesBetweenYields == 0) {
                data::yieldToClient();
            }
        }
        m_table.syncData();  // J3
        data::yieldToClient();
    } catch (const data::EngineError& failure) {
        std::string outcome;
        try {
            undo(examine(*journal), *journal);
            outcome = "The rows of the unfinished change were put back as they were.";
        } catch (const data::EngineError&) {
            outcome = "The unfinished change is kept in " + text::fileNameToCp1252(m_path) +
                      "; it is undone when the table is next opened for writing.";
        }
        throw data::EngineError(std::string(failure.what()) + "\n" + outcome);
    }
    journal->truncate(0);  // J4: the commit point
    journal->syncData();
}

void Journal::undo(const StoredJournal& stored, File& journal) {
    if (stored.content == StoredJournal::Content::Step) {
        std::string current;
        for (auto range = stored.ranges.rbegin(); range != stored.ranges.rend(); ++range) {
            current.resize(range->length);
            m_table.readAt(FileOffset(range->offset), current.data(), current.size());
            if (std::memcmp(current.data(), range->oldBytes, range->length) == 0) {
                continue;  // the step never wrote it
            }
            bool ours = true;
            for (std::uint32_t i = 0; i < range->length && ours; ++i) {
                ours = current[i] == range->oldBytes[i] || current[i] == range->newBytes[i];
            }
            if (!ours) {
                continue;  // another program wrote here since: its bytes stay (J5)
            }
            // Only the bytes that differ: a write into a page the table never had (a sparse
            // file on a full disk) may fail where the step's own write did.
            std::uint32_t first = 0;
            std::uint32_t end = range->length;
            while (current[first] == range->oldBytes[first]) {
                ++first;
            }
            while (current[end - 1] == range->oldBytes[end - 1]) {
                --end;
            }
            m_table.writeAt(FileOffset(range->offset + first), range->oldBytes + first,
                            end - first);
        }
        m_table.syncData();
    }
    journal.truncate(0);
    journal.syncData();
}

void Journal::recover() {
    const LockGuard guard(m_table, LockKind::Exclusive, m_lockWait, m_path);
    std::optional<File> journal = openExisting(true);
    if (!journal || journal->size() == 0) {
        return;
    }
    const StoredJournal stored = examine(*journal);
    try {
        undo(stored, *journal);
    } catch (const data::EngineError& failure) {
        throw data::EngineError(std::string(failure.what()) + "\n" +
                                "A change that a stopped Tavelin process left unfinished could "
                                "not be undone; it is kept in " +
                                text::fileNameToCp1252(m_path) +
                                " and undone when the table is next opened.");
    }
}

void Journal::refuseIfUnfinished(const std::vector<std::string>& whatToDo) const {
    // Shared: a process committing a step holds the lock exclusively; once it is free, what
    // is left in the journal was left by a process that stopped.
    const LockGuard guard(m_table, LockKind::Shared, m_lockWait, m_path);
    const std::optional<File> journal = openExisting(false);
    if (!journal || journal->size() == 0) {
        return;
    }
    const StoredJournal stored = examine(*journal);
    if (stored.content != StoredJournal::Content::Step) {
        return;  // never durable, so the table was never written by its step (J1)
    }
    std::vector<std::string> lines = {
        "A Tavelin process stopped in the middle of a change to this table; some of its rows may "
        "be half written.",
        "Table: " + text::fileNameToCp1252(m_table.path()),
        "Journal: " + text::fileNameToCp1252(m_path)};
    lines.insert(lines.end(), whatToDo.begin(), whatToDo.end());
    throw data::EngineError(lines);
}

void Journal::removeIfIdle() {
    if (!tryLock(m_table, kJournalLock, LockKind::Exclusive)) {
        return;  // another process is committing a step; it, or a later close, removes the file
    }
    struct Unlock {
        const File& table;
        ~Unlock() { unlock(table, kJournalLock); }
    } const unlockAtEnd{m_table};
    std::optional<File> journal = openExisting(true);
    if (!journal) {
        return;
    }
    if (journal->size() != 0) {
        undo(examine(*journal), *journal);
    }
    journal.reset();
    File::removeIfAllowed(m_path);  // J6: an empty journal that stays is harmless
}

}  // namespace files
