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

// A step's commit takes a few syncs; a process holding the lock longer than this has hung.
constexpr std::chrono::milliseconds kMinLockWait{10'000};

// A step writes thousands of ranges (one a row); its caller is let in after this many of them
// and after each sync (ClientYield.h), so that a commit does not keep a window from answering.
constexpr std::size_t kRangesBetweenYields = 256;

constexpr LockRange kJournalLock{kJournalLockOffset, 1};

const char* const kNotOurs = texts::kNotOurJournal;
const char* const kStale = texts::kStaleJournal;
const char* const kDamaged = texts::kDamagedJournal;
const char* const kMoveItOut = texts::kMoveTheJournalAside;

}  // namespace

// The journal lock, held for the life of the object. A process holds it from before it writes
// a step's journal until that journal is emptied (J1 to J4), so a journal with content whose
// lock is free was left by a process that stopped (J5).
class Journal::LockGuard {
  public:
    // Tries once; held() says whether it was taken.
    explicit LockGuard(const File& table)
        : m_table(table), m_held(tryLock(table, kJournalLock, LockKind::Exclusive)) {}
    // Waits up to `wait`, then raises.
    LockGuard(const File& table, LockKind kind, std::chrono::milliseconds wait,
              const std::string& journalPath)
        : m_table(table), m_held(lockWithin(table, kJournalLock, kind, wait)) {
        if (!m_held) {
            throw data::EngineError({texts::kAnotherWriterDoesNotFinish,
                                     data::tableLine(text::fileNameToCp1252(table.path())),
                                     texts::journalLine(text::fileNameToCp1252(journalPath)),
                                     texts::kCloseOtherTavelins});
        }
    }
    ~LockGuard() {
        if (m_held) {
            unlock(m_table, kJournalLock);
        }
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    bool held() const { return m_held; }

  private:
    const File& m_table;
    bool m_held;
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
    std::optional<File> journal;
    try {
        journal =
            File::openNoFollow(m_path, forWriting ? File::Mode::ReadWrite : File::Mode::ReadOnly);
    } catch (const LinkRefused&) {
        refuse(kNotOurs, texts::kIsSymbolicLink);
    }
    if (!journal) {
        return journal;
    }
    const FileIdentity identity = journal->identity();
    if (!identity.regularFile) {
        refuse(kNotOurs, texts::kNotPlainFile);
    }
    if (identity.links != 1) {
        refuse(kNotOurs, texts::hardLinks(identity.links));
    }
    return journal;
}

StoredJournal Journal::examine(const File& journal) const {
    const FileOffset size = journal.size();
    if (std::uint64_t(size) > kMaxJournalBytes) {
        refuse(kNotOurs, texts::kLargerThanJournal);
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
        refuse(kNotOurs, texts::kNotJournalContent);
    }
    if (stored.content == Content::NewerVersion) {
        refuse(texts::kNewerJournal, texts::kOnlyThatVersion);
    }
    if (stored.content != Content::Step) {
        return;
    }
    if (stored.version >= 2) {
        requireSameTable(stored);
    }
    const std::map<std::uint64_t, std::vector<RecordRun>> runsOf =
        requireInsideChangeableFields(stored);
    if (stored.version >= 2) {
        requireSameRows(stored, runsOf);
    }
}

// J7: the same file, in the same state.
void Journal::requireSameTable(const StoredJournal& stored) const {
    const TableSnapshot now = m_layout.snapshot(m_table);
    if (stored.table.indexKept && now.indexKept && now.index != stored.table.index) {
        refuse(kStale, texts::kTableReplaced);
    }
    if (now.size != stored.table.size || now.header != stored.table.header) {
        refuse(kStale, texts::kRowsMoved);
    }
}

// J8: every range inside the fields the change may touch, of a record of the table as it is,
// and no two ranges over one byte. The runs each record's ranges cover, by record.
std::map<std::uint64_t, std::vector<RecordRun>> Journal::requireInsideChangeableFields(
    const StoredJournal& stored) const {
    // Version 3 names the fields its pass could touch: each must be one the table's opener
    // names now, under the same number and name, and the ranges must lie inside them.
    std::vector<RecordRun> fieldRuns;
    for (const ChangeableField& field : stored.fields) {
        const std::optional<RecordRun> run = m_layout.fieldRun(field);
        if (!run) {
            refuse(kDamaged, texts::fieldNotChangeable(field.number, field.name));
        }
        fieldRuns.push_back(*run);
    }
    const auto insideNamedFields = [&](const RecordRun& run) {
        if (stored.version < 3) {
            return true;  // named none: the opener's fields are all it has (mayWrite)
        }
        // Adjacent fields make one range: every byte of the run inside one of them.
        for (std::size_t at = run.first; at < run.second;) {
            const auto field =
                std::find_if(fieldRuns.begin(), fieldRuns.end(),
                             [&](const RecordRun& f) { return f.first <= at && at < f.second; });
            if (field == fieldRuns.end()) {
                return false;
            }
            at = field->second;
        }
        return true;
    };
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::map<std::uint64_t, std::vector<RecordRun>> runsOf;
    for (const StoredRange& range : stored.ranges) {
        const std::optional<std::uint64_t> record = m_layout.recordSlotOf(range.offset);
        const bool inRecord = record && (stored.version < 2 || *record == range.recordStart);
        const RecordRun run =
            inRecord ? RecordRun{range.offset - *record, range.offset - *record + range.length}
                     : RecordRun{};
        if (!inRecord || !m_layout.mayWrite(run) || !insideNamedFields(run)) {
            refuse(kDamaged, texts::rangeOutsideTheFields(range.offset));
        }
        spans.emplace_back(range.offset, range.offset + range.length);
        runsOf[*record].push_back(run);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second) {
            refuse(kDamaged, texts::rangesOverlap(spans[i].first));
        }
    }
    return runsOf;
}

// J9: each record still holds the row the step changed.
void Journal::requireSameRows(const StoredJournal& stored,
                              const std::map<std::uint64_t, std::vector<RecordRun>>& runsOf) const {
    std::string record(m_layout.recordSize(), '\0');
    for (const StoredRange& range : stored.ranges) {
        m_table.readAt(FileOffset(range.recordStart), record.data(), record.size());
        if (m_layout.rowIdentity(record, runsOf.at(range.recordStart)) != range.row) {
            refuse(kStale, texts::recordNoLongerHoldsTheRow(range.recordStart));
        }
    }
}

void Journal::commit(const JournalStep& step) {
    if (step.empty()) {
        return;
    }
    if (step.journalSize() > kMaxJournalBytes) {
        throw data::EngineError(
            {texts::kStepTooLarge, data::tableLine(text::fileNameToCp1252(m_table.path())),
             texts::journalLine(text::fileNameToCp1252(m_path)), texts::kStepTooLargeWhatToDo});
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
    serialiseJournal(step, m_layout.snapshot(m_table), m_layout.changeableFields(), ++m_nonce,
                     m_buffer);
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

namespace {

enum class RangeState { Old, Ours, Other };

// What `current`, the bytes now in a range of `stored`, hold: its old bytes, some of the step's
// new bytes among them (a write of the step, whole or in part), or bytes of neither.
RangeState stateOf(const StoredRange& range, const std::string& current) {
    if (std::memcmp(current.data(), range.oldBytes, range.length) == 0) {
        return RangeState::Old;
    }
    for (std::uint32_t i = 0; i < range.length; ++i) {
        if (current[i] != range.oldBytes[i] && current[i] != range.newBytes[i]) {
            return RangeState::Other;
        }
    }
    return RangeState::Ours;
}

}  // namespace

void Journal::undo(const StoredJournal& stored, File& journal) {
    if (stored.content == StoredJournal::Content::Step) {
        // Row by row (J5): a record whose ranges all hold old bytes or ours gets its old bytes
        // back; one where another program wrote any of them stays as it is, whole.
        std::vector<std::string> current;
        for (const auto& [record, ranges] : rangesByRecord(stored)) {
            current.resize(ranges.size());
            bool anotherProgramWrote = false;
            bool stepWrote = false;
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                current[i].resize(ranges[i]->length);
                m_table.readAt(FileOffset(ranges[i]->offset), current[i].data(), current[i].size());
                const RangeState state = stateOf(*ranges[i], current[i]);
                anotherProgramWrote = anotherProgramWrote || state == RangeState::Other;
                stepWrote = stepWrote || state == RangeState::Ours;
            }
            if (anotherProgramWrote || !stepWrote) {
                continue;
            }
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                putBackDifferingBytes(*ranges[i], current[i]);
            }
        }
        m_table.syncData();
    }
    journal.truncate(0);
    journal.syncData();
}

// The ranges of each record; version 1 named no records, so its ranges go by the record slot
// that holds them (J8 has checked there is one).
std::map<std::uint64_t, std::vector<const StoredRange*>> Journal::rangesByRecord(
    const StoredJournal& stored) const {
    std::map<std::uint64_t, std::vector<const StoredRange*>> rangesOf;
    for (const StoredRange& range : stored.ranges) {
        const std::uint64_t record = stored.version >= 2
                                         ? range.recordStart
                                         : m_layout.recordSlotOf(range.offset).value_or(0);
        rangesOf[record].push_back(&range);
    }
    return rangesOf;
}

// Only the bytes that differ: a write into a page the table never had (a sparse file on a full
// disk) may fail where the step's own write did.
void Journal::putBackDifferingBytes(const StoredRange& range, const std::string& current) {
    std::uint32_t first = 0;
    std::uint32_t end = range.length;
    while (first < end && current[first] == range.oldBytes[first]) {
        ++first;
    }
    while (end > first && current[end - 1] == range.oldBytes[end - 1]) {
        --end;
    }
    if (first < end) {
        m_table.writeAt(FileOffset(range.offset + first), range.oldBytes + first, end - first);
    }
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
    const LockGuard guard(m_table);
    if (!guard.held()) {
        return;  // another process is committing a step; it, or a later close, removes the file
    }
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
