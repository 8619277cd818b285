#pragma once
// The register report's CSV: one line per client, as spreadsheet programs set for Portuguese
// read it: UTF-8 with a byte-order mark, ";" between cells, CRLF at each line's end. A cell
// holding ";", a quote or a line break is quoted (quotes doubled). A cell starting with "=",
// "+", "-" or "@" gets an apostrophe in front, so that no spreadsheet takes a stored value for
// a formula.

#include <string>

#include "report/RegisterReport.h"

namespace report {

// The byte-order mark and the line of column titles: Cliente; CGC gravado; Tipo gravado;
// Categoria; Motivo; CGC escrito; Tipo a preencher.
std::string csvHeader();

// The client's line: key, stored "CGC", stored "Tipo", category, reason, the "CGC" the pass
// writes (empty when it leaves it), the "Tipo" it fills (empty when none).
std::string csvLine(const ClientRow& row);

}  // namespace report
