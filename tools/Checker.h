#pragma once
// Structural check of a Paradox table and its index files, independent of any engine that
// writes them: the header, the block chain, key order, the primary index tree and the row sets
// of maintained secondary indexes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct SecondaryIndexReport {
    std::string extension;  // "X06", "XG0", ...
    bool maintained = false;
    std::vector<std::string> fields;  // the table fields the index is on
};

struct CheckReport {
    std::vector<std::string> faults;  // each names the file and the fault
    std::vector<std::string> notes;   // facts worth knowing that are not faults
    int chainBlocks = 0;
    std::uint32_t records = 0;
    int primaryIndexLevels = 0;  // 0: no .PX checked
    std::vector<SecondaryIndexReport> secondaryIndexes;

    bool ok() const { return faults.empty(); }
};

// Checks the table dbFile (a .DB) and the index files beside it:
// - the header is sane (type, block size, version, header size, fields, record size);
// - the chain from the first block: every block in range, no cycle, prev links consistent,
//   record offsets valid, chain end == the header's last block, records summed == the header's
//   count, blocks in the chain == blocks in use, file size fits the block count, free list sane;
// - keyed tables: keys strictly increasing along the chain, within and across blocks;
// - the .PX: its own chain, and its tree from the root: leaf entries are the table's blocks in
//   chain order with each block's first key and record count, higher entries the first key and
//   summed count of their subtree, depth == the header's levels;
// - maintained .Xnn/.XGn: their chain, the same rows as the table (secondary fields + primary
//   key, compared without regard to ASCII case when the index stores upper case), and their
//   .Ynn/.YGn tree over them as for the .PX. Non-maintained indexes: their chain only.
// An encrypted table is reported as a fault: it cannot be checked.
CheckReport checkTable(const std::filesystem::path& dbFile);

}  // namespace tools
