#pragma once
// What the journal asks of the table it keeps whole, so that it knows nothing of the table's
// format: what binds a step to the table it was written for, and where a step may write.
//  - the snapshot: what a restart keeps of the table file's identity (its own number, where the
//    file system keeps it), its size and the header bytes that another program changes when it
//    adds, deletes, packs, restructures or rebuilds (TableSnapshot);
//  - the fields a change may touch, as the table's opener named them, by number and name
//    (changeableFields, fieldRun);
//  - the record slots of the table, and within a record the bytes of those fields (recordSlotOf,
//    mayWrite);
//  - the identity of the row a record holds (rowIdentity).
// A step is put back only into the same file in the same state, inside those fields, and into
// records that still hold the same rows (rules J7 to J9 in ParadoxDriver.cpp). Paradox's
// TableLayout is the one implementation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace files {

class File;

// The header bytes a snapshot holds: the table's watched fields, zeros after them.
inline constexpr std::size_t kSnapshotHeaderBytes = 32;

struct TableSnapshot {
    // The file's own number (FileIdentity::index) when its file system keeps it across mounts
    // and restarts (indexKept); 0 otherwise. Never the device or volume number.
    std::uint64_t index = 0;
    bool indexKept = false;
    std::uint64_t size = 0;
    std::array<char, kSnapshotHeaderBytes> header{};
};

// A run of bytes of one record: [begin, end) counted from the record's start.
using RecordRun = std::pair<std::size_t, std::size_t>;

// A field a change may touch: its number (from 1, as the table's header counts them) and its
// name as stored.
struct ChangeableField {
    std::uint16_t number = 0;
    std::string name;

    bool operator==(const ChangeableField&) const = default;
};

class JournaledTable {
  public:
    // The snapshot of the table open as `table`, read from the file now.
    virtual TableSnapshot snapshot(const File& table) const = 0;

    virtual std::size_t recordSize() const = 0;

    // The start of the record slot that holds byte `offset`, or nothing when no record holds it
    // (a header, past a block's last record, free space).
    virtual std::optional<std::uint64_t> recordSlotOf(std::uint64_t offset) const = 0;

    // Whether the run [begin, end) of a record lies inside fields a change may touch.
    virtual bool mayWrite(const RecordRun& run) const = 0;

    // The fields a change may touch, in the order of the record.
    virtual const std::vector<ChangeableField>& changeableFields() const = 0;

    // The bytes of `field` in a record, when the table has that field under that name and a
    // change may touch it; nothing otherwise.
    virtual std::optional<RecordRun> fieldRun(const ChangeableField& field) const = 0;

    // The identity of the row `record` holds, whose `runs` a step changes.
    virtual std::uint64_t rowIdentity(std::string_view record,
                                      const std::vector<RecordRun>& runs) const = 0;

  protected:
    ~JournaledTable() = default;
};

}  // namespace files
