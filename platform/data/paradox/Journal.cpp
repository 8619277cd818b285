#include "platform/data/paradox/Journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>

#include "platform/data/Errors.h"
#include "platform/data/paradox/File.h"
#include "platform/data/paradox/RowLock.h"
#include "platform/text/FileNameText.h"

namespace paradox {
namespace {

constexpr std::array<char, 8> kMagic = {'T', 'A', 'V', 'J', 'R', 'N', 'L', '1'};
constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kChecksumAt = 32;
constexpr std::size_t kRangeHeaderSize = 12;
// Far more than any step writes (a step is about a megabyte): a larger file is not our journal.
constexpr std::uint64_t kMaxJournalSize = std::uint64_t(1) << 30;
// A step's commit takes a few syncs; a process holding the lock longer than this has hung.
constexpr std::chrono::milliseconds kMinLockWait{10'000};

constexpr LockRange kJournalLock{kJournalLockOffset, 1};

std::uint64_t fnv1a(std::uint64_t hash, const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::uint64_t checksum(const char* journal, std::size_t size) {
    std::uint64_t hash = fnv1a(14695981039346656037ULL, journal, kChecksumAt);
    return fnv1a(hash, journal + kHeaderSize, size - kHeaderSize);
}

template <typename T>
void put(std::vector<char>& out, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[at + i] = char((value >> (8 * i)) & 0xFF);
    }
}

template <typename T>
T get(const char* in) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= T(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return value;
}

struct StoredRange {
    std::uint64_t offset;
    std::uint32_t length;
    const char* oldBytes;
    const char* newBytes;
};

// The ranges of a journal file's bytes, or nothing when the file is not a whole journal: a
// step stopped before its journal was durable, so it never wrote the table (J1).
std::optional<std::vector<StoredRange>> parseJournal(const std::vector<char>& bytes) {
    if (bytes.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        return std::nullopt;
    }
    const auto count = get<std::uint32_t>(bytes.data() + 8);
    const auto payload = get<std::uint64_t>(bytes.data() + 16);
    if (payload != bytes.size() - kHeaderSize ||
        get<std::uint64_t>(bytes.data() + kChecksumAt) != checksum(bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    std::vector<StoredRange> ranges;
    std::size_t at = kHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < kRangeHeaderSize) {
            return std::nullopt;
        }
        StoredRange range{get<std::uint64_t>(bytes.data() + at),
                          get<std::uint32_t>(bytes.data() + at + 8), nullptr, nullptr};
        at += kRangeHeaderSize;
        if ((bytes.size() - at) / 2 < range.length) {
            return std::nullopt;
        }
        range.oldBytes = bytes.data() + at;
        range.newBytes = range.oldBytes + range.length;
        at += 2 * std::size_t(range.length);
        ranges.push_back(range);
    }
    if (at != bytes.size()) {
        return std::nullopt;
    }
    return ranges;
}

std::vector<char> readWhole(const File& file) {
    const FileOffset size = file.size();
    if (std::uint64_t(size) > kMaxJournalSize) {
        throw data::EngineError(
            {"The table's journal file is too large to be a journal of this "
             "program.",
             "Journal: " + text::fileNameToCp1252(file.path()),
             "Move it away if the table is known to be whole."});
    }
    std::vector<char> bytes(static_cast<std::size_t>(size));
    bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

std::uint64_t fileSizeOrZero(const std::string& path) {
    return std::uint64_t(File::sizeOf(path).value_or(0));
}

}  // namespace

void JournalStep::add(std::uint64_t offset, const char* oldBytes, const char* newBytes,
                      std::size_t length) {
    m_ranges.push_back({offset, std::uint32_t(length), m_bytes.size()});
    m_bytes.append(oldBytes, length);
    m_bytes.append(newBytes, length);
}

void JournalStep::dropFrom(std::size_t count) {
    if (count >= m_ranges.size()) {
        return;
    }
    m_bytes.resize(m_ranges[count].at);
    m_ranges.resize(count);
}

void JournalStep::clear() {
    m_ranges.clear();
    m_bytes.clear();
}

std::size_t JournalStep::journalSize() const {
    return kHeaderSize + m_ranges.size() * kRangeHeaderSize + m_bytes.size();
}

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

Journal::Journal(File& table, const std::string& directory, std::chrono::milliseconds lockWait)
    : m_table(table),
      m_directory(directory),
      m_path(table.path() + "-journal"),
      m_lockWait(std::max(lockWait, kMinLockWait)),
      m_nonce(std::random_device{}()) {}

void Journal::serialise(const JournalStep& step) {
    m_buffer.assign(step.journalSize(), 0);
    std::copy(kMagic.begin(), kMagic.end(), m_buffer.begin());
    put<std::uint32_t>(m_buffer, 8, std::uint32_t(step.ranges().size()));
    put<std::uint64_t>(m_buffer, 16, std::uint64_t(m_buffer.size() - kHeaderSize));
    put<std::uint64_t>(m_buffer, 24, ++m_nonce);
    std::size_t at = kHeaderSize;
    for (const JournalStep::Range& range : step.ranges()) {
        put<std::uint64_t>(m_buffer, at, range.offset);
        put<std::uint32_t>(m_buffer, at + 8, range.length);
        at += kRangeHeaderSize;
        const std::string_view oldBytes = step.oldBytes(range);
        const std::string_view newBytes = step.newBytes(range);
        std::copy(oldBytes.begin(), oldBytes.end(), m_buffer.begin() + std::ptrdiff_t(at));
        at += range.length;
        std::copy(newBytes.begin(), newBytes.end(), m_buffer.begin() + std::ptrdiff_t(at));
        at += range.length;
    }
    put<std::uint64_t>(m_buffer, kChecksumAt, checksum(m_buffer.data(), m_buffer.size()));
}

void Journal::commit(const JournalStep& step) {
    if (step.empty()) {
        return;
    }
    const LockGuard guard(m_table, LockKind::Exclusive, m_lockWait, m_path);
    bool created = false;
    File journal = File::openOrCreate(m_path, created);
    if (created) {
        File::syncDirectory(m_directory);  // J1: the journal's name survives a power cut
    }
    if (journal.size() != 0) {
        rollBack(journal);  // J5: a stopped process's step is undone before ours begins
    }
    serialise(step);
    journal.writeAt(0, m_buffer.data(), m_buffer.size());
    journal.syncData();  // J1: the old bytes are durable before the table changes
    try {
        for (const JournalStep::Range& range : step.ranges()) {
            m_table.writeAt(FileOffset(range.offset), step.newBytes(range).data(), range.length);
        }
        m_table.syncData();  // J3
    } catch (const data::EngineError& failure) {
        std::string outcome;
        try {
            rollBack(journal);
            outcome = "The rows of the unfinished change were put back as they were.";
        } catch (const data::EngineError&) {
            outcome = "The unfinished change is kept in " + text::fileNameToCp1252(m_path) +
                      "; it is undone when the table is next opened for writing.";
        }
        throw data::EngineError(std::string(failure.what()) + "\n" + outcome);
    }
    journal.truncate(0);  // J4: the commit point
    journal.syncData();
}

void Journal::rollBack(File& journal) {
    const std::vector<char> bytes = readWhole(journal);
    const std::optional<std::vector<StoredRange>> ranges = parseJournal(bytes);
    if (ranges) {
        const std::uint64_t tableSize = std::uint64_t(m_table.size());
        for (const StoredRange& range : *ranges) {
            if (range.offset > tableSize || tableSize - range.offset < range.length) {
                throw data::EngineError(
                    {"The table's journal does not belong to this table: it changes bytes past "
                     "the end of the table.",
                     "Table: " + text::fileNameToCp1252(m_table.path()),
                     "Journal: " + text::fileNameToCp1252(m_path),
                     "Restore the table from a backup, or move the journal away if the table is "
                     "known to be whole."});
            }
        }
        std::string current;
        for (auto range = ranges->rbegin(); range != ranges->rend(); ++range) {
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
    if (fileSizeOrZero(m_path) == 0) {
        return;
    }
    const LockGuard guard(m_table, LockKind::Exclusive, m_lockWait, m_path);
    if (fileSizeOrZero(m_path) == 0) {
        return;
    }
    File journal(m_path, File::Mode::ReadWrite);
    try {
        rollBack(journal);
    } catch (const data::EngineError& failure) {
        throw data::EngineError(std::string(failure.what()) + "\n" +
                                "A change that a stopped Tavelin process left unfinished could "
                                "not be undone; it is kept in " +
                                text::fileNameToCp1252(m_path) +
                                " and undone when the table is next opened.");
    }
}

void Journal::refuseIfUnfinished() const {
    if (fileSizeOrZero(m_path) == 0) {
        return;
    }
    // Shared: a process committing a step holds the lock exclusively; once it is free, what
    // is left in the journal was left by a process that stopped.
    const LockGuard guard(m_table, LockKind::Shared, m_lockWait, m_path);
    if (fileSizeOrZero(m_path) == 0) {
        return;
    }
    const File journal(m_path, File::Mode::ReadOnly);
    if (!parseJournal(readWhole(journal))) {
        return;  // never durable, so the table was never written by its step (J1)
    }
    throw data::EngineError(
        {"A Tavelin process stopped in the middle of a change to this table; some of its rows may "
         "be half written.",
         "Table: " + text::fileNameToCp1252(m_table.path()),
         "Journal: " + text::fileNameToCp1252(m_path),
         "Open the table once with Tavelin where it can be written: the change is then undone."});
}

void Journal::removeIfIdle() {
    if (!tryLock(m_table, kJournalLock, LockKind::Exclusive)) {
        return;  // another process is committing a step; it, or a later close, removes the file
    }
    struct Unlock {
        const File& table;
        ~Unlock() { unlock(table, kJournalLock); }
    } const unlockAtEnd{m_table};
    const std::optional<FileOffset> size = File::sizeOf(m_path);
    if (!size) {
        return;
    }
    if (*size != 0) {
        File journal(m_path, File::Mode::ReadWrite);
        rollBack(journal);
    }
    File::remove(m_path);
}

}  // namespace paradox
