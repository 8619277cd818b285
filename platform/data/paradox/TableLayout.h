#pragma once
// What binds a journal step to the table it was written for, and where a step may write:
//  - the table file's identity, its size and the header fields that another program changes
//    when it adds, deletes, packs, restructures or rebuilds (TableSnapshot);
//  - the record slots of the data blocks of the table's chain, and within a record the bytes of
//    the fields a post may change: Alpha fields that no key or index holds (TableLayout);
//  - the identity of the row a record holds (TableLayout::rowIdentity).
// A step is put back only into the same file in the same state, inside those fields, and into
// records that still hold the same rows (rules J7 to J9 in ParadoxDriver.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/paradox/BlockChain.h"
#include "platform/data/paradox/Header.h"

namespace paradox {

class File;

// The header's bytes that the journal binds a step to, as (offset, length): record size,
// header size, file type, block size, record count, blocks in use, blocks in the file, first
// and last block (0x00 to 0x11); the change counters at 0x2D and 0x2E; the file update time at
// 0x60; the counters at 0x70 and 0x74.
inline constexpr std::array<std::pair<std::size_t, std::size_t>, 5> kWatchedHeaderFields = {
    {{0x00, 0x12}, {0x2D, 2}, {0x60, 4}, {0x70, 2}, {0x74, 2}}};
inline constexpr std::size_t kWatchedHeaderBytes = [] {
    std::size_t bytes = 0;
    for (const auto& field : kWatchedHeaderFields) {
        bytes += field.second;
    }
    return bytes;
}();

struct TableSnapshot {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::array<char, kWatchedHeaderBytes> header{};

    bool operator==(const TableSnapshot&) const = default;
};

// The snapshot of the table open as `table`, read from the file now.
TableSnapshot snapshotOf(const File& table);

// A run of bytes of one record: [begin, end) counted from the record's start.
using RecordRun = std::pair<std::size_t, std::size_t>;

class TableLayout {
  public:
    // `writableFields[i]` says whether a post may change field i of `header`.
    TableLayout(const Header& header, const std::vector<ChainBlock>& chain,
                const std::vector<bool>& writableFields);

    std::size_t recordSize() const { return m_recordSize; }

    // Whether `recordStart` is the first byte of a record of a block of the chain.
    bool isRecordSlot(std::uint64_t recordStart) const;

    // The start of the record slot that holds byte `offset`, or nothing when no record of the
    // chain holds it (the header, a block header, past a block's last record, free blocks).
    std::optional<std::uint64_t> recordSlotOf(std::uint64_t offset) const;

    // Whether the run [begin, end) of a record lies inside fields a post may change.
    bool mayWrite(const RecordRun& run) const;

    // The identity of the row `record` holds, whose `runs` a step changes: a digest of the
    // primary key's bytes in a keyed table, of the record's bytes outside `runs` in an unkeyed
    // one.
    std::uint64_t rowIdentity(std::string_view record, const std::vector<RecordRun>& runs) const;

  private:
    std::uint64_t m_headerSize;
    std::uint64_t m_blockSize;
    std::size_t m_recordSize;
    std::size_t m_keyBytes;                  // 0 in an unkeyed table
    std::vector<std::uint16_t> m_recordsOf;  // by block number; 0 for a block off the chain
    std::vector<bool> m_writableByte;        // per byte of a record
};

}  // namespace paradox
