#pragma once
// What the register report must say of the case table (tests/normalisation/ClientCases.h) made
// into a register: one set of expectations for the report program of every edition, whichever
// way a test reads its files.

#include <string>
#include <utility>
#include <vector>

#include "report/ReportTexts.h"
#include "tests/support/ParadoxFixture.h"

namespace reporttest {

// The case table as the rows of a register "Cad_Clientes" (testsupport::kRegisterFields).
std::vector<testsupport::Row> caseTableRows();

// The number of clients each section of the report counts for the case table.
const std::vector<std::pair<report::Section, int>>& caseTableSectionCounts();

// The CSV's bytes as a spreadsheet set for Portuguese wants them: a byte-order mark, CRLF at
// every line's end.
void expectSpreadsheetBytes(const std::string& csvBytes);

// The CSV's rows (cells in UTF-8, the column titles first, kCsvColumns cells each): every finding
// of every case. `lockFiles`: the original engine's lock files lie beside the register, so the pass
// would stop at its first row (and the CSV says so) without reaching the others.
void expectCsvOfTheCaseTable(const std::vector<std::vector<std::string>>& rows,
                             bool lockFiles = false);

// The HTML page: the personal-data notice on its first line, no script, nothing fetched, every
// section's title with its count (with `lockFiles`: the stop at the first row said before
// them), the repeated documents with their clients.
void expectHtmlOfTheCaseTable(const std::string& html, bool lockFiles = false);

// Windows-1252 text in UTF-8, to compare the program's texts with what its files hold.
std::string utf8(const std::string& cp1252);

}  // namespace reporttest
