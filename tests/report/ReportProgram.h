#pragma once
// tavelin-relatorio run as a process for the tests, and its files read back: the CSV through
// Python's csv module, as a spreadsheet set for Portuguese reads it.

#include <filesystem>
#include <string>
#include <vector>

namespace reporttest {

// The CSV's columns, and where some of them stand.
inline constexpr std::size_t kCsvColumns = 12;
inline constexpr std::size_t kReasonColumn = 4;
inline constexpr std::size_t kEffectColumn = 7;

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output and error
};

// Runs the program in `workDir` (where it reads Brivanto.ini) with --saida `outDir`.
ProgramRun runReportProgram(const std::filesystem::path& workDir,
                            const std::filesystem::path& outDir);

// The one file of the report with `extension` (".csv", ".html") in `outDir`; empty, with a
// test failure, when there is none or more than one.
std::filesystem::path reportFile(const std::filesystem::path& outDir, const std::string& extension);

// The CSV's rows (the column titles first), cells in UTF-8, as Python's csv module reads the
// file with encoding "utf-8-sig" and ";" between cells. Every row is given kCsvColumns cells.
std::vector<std::vector<std::string>> readCsv(const std::filesystem::path& csv);

}  // namespace reporttest
