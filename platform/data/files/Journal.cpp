#include "platform/data/files/Journal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "platform/data/ClientYield.h"
#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/FileTexts.h"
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

const char* const kMoveItOut = texts::kMoveTheJournalAside;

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
            throw data::EngineError({texts::kAnotherWriterDoesNotFinish,
                                     data::tableLine(text::fileNameToCp1252(table.path())),
                                     texts::journalLine(text::fileNameToCp1252(journalPath)),
                                     texts::kCloseOtherTavelins});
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
    std::vector<std::string> lines = {what, data::tableLine(text::fileNameToCp1252(m_table.path())),
                                      texts::journalLine(text::fileNameToCp1252(m_path))};
    if (!reason.empty()) {
        lines.push_back(data::reasonLine(reason));
    }
    lines.emplace_back(kMoveItOut);
    throw data::EngineError(lines);
}

std::optional<File> Journal::openExisting(bool forWriting) const {
    const char* const notOurs = texts::kNotOurJournal;
    std::optional<File> journal;
    try {
        journal =
            File::openNoFollow(m_path, forWriting ? File::Mode::ReadWrite : File::Mode::ReadOnly);
    } catch (const LinkRefused&) {
        refuse(notOurs, texts::kIsSymbolicLink);
    }
    if (!journal) {
        return journal;
    }
    const FileIdentity identity = journal->identity();
    if (!identity.regularFile) {
        refuse(notOurs, texts::kNotPlainFile);
    }
    if (identity.links != 1) {
        refuse(notOurs, texts::hardLinks(identity.links));
    }
    return journal;
}

StoredJournal Journal::examine(const File& journal) const {
    const FileOffset size = journal.size();
    if (std::uint64_t(size) > kMaxJournalSize) {
        refuse(texts::kNotOurJournal, texts::kLargerThanJournal);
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
        refuse(texts::kNotOurJournal, texts::kNotJournalContent);
    }
    if (stored.content == Content::NewerVersion) {
        refuse(texts::kNewerJournal, texts::kOnlyThatVersion);
    }
    if (stored.content != Content::Step) {
        return;
    }
    const char* const stale = texts::kStaleJournal;
    const char* const damaged = texts::kDamagedJournal;
    if (stored.version >= 2) {
        // J7: the same file, in the same state.
        const TableSnapshot now = m_layout.snapshot(m_table);
        if (now.volume != stored.table.volume || now.index != stored.table.index) {
            refuse(stale, texts::kTableReplaced);
        }
        if (now.size != stored.table.size || now.header != stored.table.header) {
            refuse(stale, texts::kRowsMoved);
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
            refuse(damaged, texts::rangeOutsideTheFields(range.offset));
        }
        spans.emplace_back(range.offset, range.offset + range.length);
        runsOf[*record].emplace_back(range.offset - *record, range.offset - *record + range.length);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second) {
            refuse(damaged, texts::rangesOverlap(spans[i].first));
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
            refuse(stale, texts::recordNoLongerHoldsTheRow(range.recordStart));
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
            outcome = texts::kPutBack;
        } catch (const data::EngineError&) {
            outcome = texts::keptUntilNextWritingOpen(text::fileNameToCp1252(m_path));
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
                                texts::notUndoneKeptIn(text::fileNameToCp1252(m_path)));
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
    std::vector<std::string> lines = {texts::kStoppedMidChange,
                                      data::tableLine(text::fileNameToCp1252(m_table.path())),
                                      texts::journalLine(text::fileNameToCp1252(m_path))};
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
