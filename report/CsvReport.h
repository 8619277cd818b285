#pragma once
// The register report's CSV: one line per client, as spreadsheet programs set for Portuguese
// read it: UTF-8 with a byte-order mark, ";" between cells, CRLF at each line's end. A cell
// holding ";", a quote or a line break is quoted (quotes doubled). A cell that a spreadsheet
// could take for a formula gets an apostrophe in front: one starting with a tab, a carriage
// return or a line feed, and one whose first character after any blanks and quotes is "=", "+",
// "-" or "@".

#include <string>

#include "report/RegisterReport.h"

namespace report {

// The byte-order mark and the line of column titles: Cliente; CGC gravado; Tipo gravado;
// Categoria; Motivo; CGC escrito; Tipo a preencher; Efeito do processo; Dígitos
// verificadores; Repetido em; Zeros à esquerda; Observação.
std::string csvHeader();

// The client's line: key, stored "CGC", stored "Tipo", category, reason (for a row that stops
// the pass its reasons alone, each the first line of the pass's message, joined by "; "), the "CGC"
// the rule writes (empty when it leaves it), the "Tipo" it fills (empty when none), the pass's
// effect on the row, the check digits, the other clients with the same document, the readings with
// lost leading zeros put back, and the observation. Appended to `out`, so that a caller reuses one
// buffer for every line.
void appendCsvLine(std::string& out, const ClientRow& row);

}  // namespace report
