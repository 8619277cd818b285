#pragma once
// The changes of one journal step, in memory: byte ranges of the .DB with the bytes they hold
// before the step and the bytes the step writes, each with the record it lies in and that
// record's row identity (JournaledTable::rowIdentity). Ranges never overlap. The ranges are kept
// as the journal file stores them, so that writing the journal copies them once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace files {

class JournalStep {
  public:
    struct Range {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        std::uint64_t recordStart = 0;  // the offset of the record the range lies in
        std::uint64_t row = 0;          // that record's row identity before the step
        std::size_t at = 0;             // old bytes at storedRanges()[at], new bytes after them
    };

    void add(std::uint64_t offset, const char* oldBytes, const char* newBytes, std::size_t length,
             std::uint64_t recordStart, std::uint64_t row);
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
    // The ranges as the journal file stores them, one after the other.
    std::string_view storedRanges() const { return m_bytes; }
    bool empty() const { return m_ranges.empty(); }
    // The bytes the step would put in the journal file.
    std::size_t journalSize() const;

  private:
    std::vector<Range> m_ranges;
    std::string m_bytes;
};

}  // namespace files
