#pragma once
// Prints a Paradox table as tab-separated UTF-8: a line of field names, then one line per row in
// the table's logical (chain) order; null is the empty cell; tab, line break and backslash inside
// values are written \t, \n and \\.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/Header.h"

namespace tools {

// Paradox 3.x tables carry no code page; their alpha data is read as this one.
constexpr int kVersion3CodePage = 850;

// The code page the dumper reads a table's alpha fields in: override when not 0, else the
// table's own (kVersion3CodePage when it has none). Throws FormatError for one it cannot read.
int dumpCodePage(const Header& header, const std::string& fileName, int override);

// The cell as printed: \t, \n and \\ for tab, line break and backslash.
std::string escapeCell(std::string_view value);

// Dumps the table (or secondary index) file. Throws FormatError naming the file and the fault
// (unreadable, not a table, encrypted, broken chain, unsupported code page) before printing.
void dumpTable(const std::filesystem::path& file, std::ostream& out, int codePageOverride = 0);

}  // namespace tools
