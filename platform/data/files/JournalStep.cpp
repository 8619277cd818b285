/*
 * Keeps a step's ranges in the journal's stored form as they arrive, beside a list saying where
 * each one's old bytes begin.
 */
#include "platform/data/files/JournalStep.h"

#include "platform/data/files/JournalFormat.h"

namespace files {

void JournalStep::add(std::uint64_t offset, const char* oldBytes, const char* newBytes,
                      std::size_t length, std::uint64_t recordStart, std::uint64_t row) {
    // Must run before the append, while m_bytes still ends where this range will start.
    m_ranges.push_back(
        {offset, std::uint32_t(length), recordStart, row, m_bytes.size() + kStoredRangeHeader});
    appendStoredRange(m_bytes, offset, std::uint32_t(length), recordStart, row, oldBytes, newBytes);
}

void JournalStep::dropFrom(std::size_t count) {
    if (count >= m_ranges.size()) {
        return;
    }
    // Two ranges of length 4 have at 28 and 64; dropFrom(1) cuts to 64 - 28 = 36 bytes.
    m_bytes.resize(m_ranges[count].at - kStoredRangeHeader);
    m_ranges.resize(count);
}

void JournalStep::clear() {
    m_ranges.clear();
    m_bytes.clear();
}

std::size_t JournalStep::journalSize() const {
    return journalSizeOf(m_ranges.size(), m_bytes.size() - m_ranges.size() * kStoredRangeHeader);
}

}  // namespace files
