#pragma once
// A Paradox table as the journal sees it (files::JournaledTable):
//  - the snapshot: the table file's identity, its size and the header fields that another
//    program changes when it adds, deletes, packs, restructures or rebuilds;
//  - the record slots of the data blocks of the table's chain, and within a record the bytes of
//    the fields a post may change: Alpha fields that no key or index holds;
//  - the identity of the row a record holds: its primary key, or in an unkeyed table the bytes
//    a step does not change.
// A step is put back only into the same file in the same state, inside those fields, and into
// records that still hold the same rows (rules J7 to J9 in ParadoxDriver.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/files/JournaledTable.h"
#include "platform/data/paradox/BlockChain.h"
#include "platform/data/paradox/Header.h"

namespace paradox {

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
static_assert(kWatchedHeaderBytes <= files::kSnapshotHeaderBytes, "the snapshot holds them");

// The snapshot of the table open as `table`, read from the file now.
files::TableSnapshot snapshotOf(const files::File& table);

using files::RecordRun;

class TableLayout final : public files::JournaledTable {
  public:
    // `writableFields[i]` says whether a post may change field i of `header` (the fields a
    // change may touch).
    TableLayout(const Header& header, const std::vector<ChainBlock>& chain,
                const std::vector<bool>& writableFields);

    files::TableSnapshot snapshot(const files::File& table) const override {
        return snapshotOf(table);
    }

    std::size_t recordSize() const override { return m_recordSize; }

    // No record of the chain holds the header, a block header, the bytes past a block's last
    // record or a free block.
    std::optional<std::uint64_t> recordSlotOf(std::uint64_t offset) const override;

    bool mayWrite(const files::RecordRun& run) const override;

    const std::vector<files::ChangeableField>& changeableFields() const override {
        return m_changeable;
    }

    std::optional<files::RecordRun> fieldRun(const files::ChangeableField& field) const override;
    // The bytes of each field a post may change, in the record's order.
    const std::vector<files::RecordRun>& changeableRuns() const { return m_changeableRuns; }

    // A digest of the primary key's bytes in a keyed table, of the record's bytes outside
    // `runs` in an unkeyed one.
    std::uint64_t rowIdentity(std::string_view record,
                              const std::vector<files::RecordRun>& runs) const override;

  private:
    std::uint64_t m_headerSize;
    std::uint64_t m_blockSize;
    std::size_t m_recordSize;
    std::size_t m_keyBytes;                  // 0 in an unkeyed table
    std::vector<std::uint16_t> m_recordsOf;  // by block number; 0 for a block off the chain
    std::vector<bool> m_writableByte;        // per byte of a record
    std::vector<files::ChangeableField> m_changeable;
    std::vector<files::RecordRun> m_changeableRuns;  // of m_changeable's fields
};

}  // namespace paradox
