#pragma once
// The rollback journal that keeps every row of a table whole whatever stops a change: a kill, a
// crash, a power cut, a full disk or an I/O error. Its file lies beside the table
// (CAD_CLIENTES.DB-journal; not a Paradox name, so the original engine ignores it). The order
// of its writes and syncs is the one of rules J1 to J6 in ParadoxDriver.cpp ("The journal").
//
// File layout (little-endian):
//   0  8  "TAVJRNL1"
//   8  4  number of ranges
//   12 4  0
//   16 8  payload bytes
//   24 8  a number drawn for each step, so that no two steps' journals are alike
//   32 8  checksum (FNV-1a, 64 bits) of bytes 0..31 and of the payload
//   40    payload: per range, its offset in the .DB (8), its length (4), its bytes before the
//         step, then the bytes the step writes

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace paradox {

class File;

// The changes of one journal step, in memory: byte ranges of the .DB with the bytes they hold
// before the step and the bytes the step writes. Ranges never overlap.
class JournalStep {
  public:
    struct Range {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        std::size_t at = 0;  // old bytes at bytes()[at], new bytes right after them
    };

    void add(std::uint64_t offset, const char* oldBytes, const char* newBytes, std::size_t length);
    // Drops the ranges from `count` on (those of a row posted again in the same step).
    void dropFrom(std::size_t count);
    void clear();

    const std::vector<Range>& ranges() const { return m_ranges; }
    std::string_view oldBytes(const Range& range) const {
        return {m_bytes.data() + range.at, range.length};
    }
    std::string_view newBytes(const Range& range) const {
        return {m_bytes.data() + range.at + range.length, range.length};
    }
    bool empty() const { return m_ranges.empty(); }
    // The bytes the step would put in the journal file.
    std::size_t journalSize() const;

  private:
    std::vector<Range> m_ranges;
    std::string m_bytes;
};

class Journal {
  public:
    // The journal of the table open as `table` in `directory`. Waits up to `lockWait` for
    // another Tavelin process that is committing a step of the same table.
    Journal(File& table, const std::string& directory, std::chrono::milliseconds lockWait);

    // Puts `step` in the table (rules J1 to J4). On a failure once the journal is durable, the
    // table's ranges are put back from the journal at once; if that fails too the journal stays
    // for the next open. Raises the failure either way.
    void commit(const JournalStep& step);

    // Table open for writing: undoes the step of a process that stopped before its commit (a
    // hot journal, rule J5), if there is one.
    void recover();

    // Table open read-only: raises when a stopped process left a step that only an open for
    // writing can undo (the rows may be half written).
    void refuseIfUnfinished() const;

    // At close of a table open for writing: removes the journal file when no step is in it and
    // no other process is committing one (rule J6).
    void removeIfIdle();

  private:
    class LockGuard;
    void rollBack(File& journal);
    // Puts the journal file's bytes for `step` in m_buffer.
    void serialise(const JournalStep& step);

    File& m_table;
    std::string m_directory;
    std::string m_path;
    std::chrono::milliseconds m_lockWait;
    std::uint64_t m_nonce;
    std::vector<char> m_buffer;  // reused for the journal's bytes
};

}  // namespace paradox
