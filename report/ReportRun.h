#pragma once
// One run of the register report: the connection as the window program makes it (the settings
// file ".\Brivanto.ini" of the working directory, connection/) but read-only, the register read
// without writing anything, and the two files written.

#include <string>

#include "report/RegisterReport.h"

namespace report {

// The most clients each HTML table lists; the CSV lists every client.
inline constexpr std::size_t kRowsShown = 5000;

struct ReportFiles {
    RegisterReport report;  // the counts, and the rows the HTML shows
    std::string htmlPath;
    std::string csvPath;
};

// Connects with the database opened read-only (TDatabase::setReadOnly), reads the register
// (normalisation/Register.h) and writes Tavelin-relatorio-AAAAMMDD-HHMMSS.html
// and .csv in `outputDirectory` (UTF-8; created exclusively, readable by their owner only).
// Errors escape as exceptions; no file of a failed run is left.
ReportFiles writeReport(const std::string& outputDirectory);

}  // namespace report
