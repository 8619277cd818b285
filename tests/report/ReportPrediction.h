#pragma once
// What the register report predicts of a pass, read from its CSV and its printed summary, to be
// compared with what the pass then does.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace reporttest {

struct Prediction {
    std::string stopKey;                   // the first "interrompe" row; empty when none
    std::string stopReason;                // the first reason in its "Motivo"
    std::vector<std::string> stopReasons;  // every reason in its "Motivo"
    std::int64_t writtenBeforeStop = 0;    // the rows the summary says are written (before it)
    std::set<std::string> rewritten;       // the "reescrito" rows
    std::set<std::string> stopping;        // every "interrompe" row
    bool operator==(const Prediction&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Prediction& prediction);

// The prediction of the CSV's rows (readCsv) and of the program's printed summary.
Prediction predictionOf(const std::vector<std::vector<std::string>>& csv,
                        const std::string& summary);

// Sets the write-protection flag in a Paradox table's header (Paradox's own protection).
void writeProtect(const std::filesystem::path& dbFile);

}  // namespace reporttest
