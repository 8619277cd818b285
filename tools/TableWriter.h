#pragma once
// Creates a Paradox 7 table (.DB, and .PX when keyed) from rows of text, the way the original
// engine leaves a freshly restructured table: records packed from the start of each block,
// blocks full except the last and chained in order, and for a keyed table rows in key order with
// a primary index whose leaves list each block's first key and record count.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/Header.h"

namespace tools {

// A fault in the field list, the options or the rows; nothing has been written.
class MakeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FieldDefinition {
    FieldDescriptor field;
    bool key = false;
};

// Parses a field list like "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40". Types: A1..A255, S, I, +,
// N, $, L, D, T. Key fields must lead the list. Throws MakeError.
std::vector<FieldDefinition> parseFieldList(std::string_view list);

struct MakeOptions {
    int blockSizeKiB = 2;        // 1, 2, 3, 4, 16 or 32
    int codePage = 1252;         // 1252, 850 or 437
    std::time_t updateTime = 0;  // 0: now
    // Secondary indexes, each the names of its fields. One field makes TABLE.Xnn and TABLE.Ynn
    // (nn: the field's number in hex), several TABLE.XGn and TABLE.YGn (n: 0, 1, ...). On a
    // keyed table they are maintained (the table's key follows the fields, then "Blk Num"); on
    // an unkeyed one non-maintained ("Tup No", "Blk Num" and "Tup Offset" follow).
    std::vector<std::vector<std::string>> indexes;
};

struct MakeResult {
    std::uint32_t rows = 0;
    std::uint16_t tableBlocks = 0;
    std::uint16_t indexBlocks = 0;
    int indexLevels = 0;
    int secondaryIndexes = 0;
};

// Creates dir/table.DB (dir/table.PX when the list has key fields, and the secondary indexes of
// the options) from tab-separated UTF-8 rows, one per line; an empty cell is null; "\t", "\n"
// and "\\" stand for tab, line break and backslash. Refuses when any of the files exists. Throws
// MakeError naming the line and field of a bad cell; no file is left behind on any error.
MakeResult makeTable(const std::filesystem::path& dir, const std::string& table,
                     const std::vector<FieldDefinition>& fields, const MakeOptions& options,
                     std::istream& rows);

// Splits one line into cells, undoing the escapes above. Throws MakeError for an unknown escape.
std::vector<std::string> splitRow(std::string_view line);

}  // namespace tools
