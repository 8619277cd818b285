/*
 * Condenses a report's CSV rows and printed summary into one Prediction that can be compared and
 * printed, and prepares a write-protected table. The CSV gives the rows and reasons; the summary
 * gives only the count.
 */
#include "tests/report/ReportPrediction.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/report/ReportProgram.h"

namespace reporttest {
namespace {

// "a; b" gives "a" and "b". An empty text gives one empty reason, so the result is never empty and
// front() below is valid.
std::vector<std::string> splitReasons(const std::string& motivo) {
    std::vector<std::string> reasons;
    std::size_t from = 0;
    for (std::size_t at; (at = motivo.find("; ", from)) != std::string::npos; from = at + 2) {
        reasons.push_back(motivo.substr(from, at - from));
    }
    reasons.push_back(motivo.substr(from));
    return reasons;
}

// The count after `before` in `text`, in its Brazilian form ("3.000"); -1 when not found.
std::int64_t countAfter(const std::string& text, const std::string& before) {
    // Only the first occurrence counts. Dots are skipped, so "3.000 " gives 3000 and a full stop
    // after the number does no harm; no digits at all also gives -1.
    const std::size_t at = text.find(before);
    if (at == std::string::npos) {
        return -1;
    }
    std::string digits;
    for (std::size_t i = at + before.size(); i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits += text[i];
        } else if (text[i] != '.') {
            break;
        }
    }
    return digits.empty() ? -1 : std::stoll(digits);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Prediction& p) {
    out << "stop at '" << p.stopKey << "' for '" << p.stopReason << "' (";
    for (const std::string& reason : p.stopReasons) {
        out << reason << " | ";
    }
    out << "), " << p.writtenBeforeStop << " written before; rewritten:";
    for (const std::string& key : p.rewritten) {
        out << ' ' << key;
    }
    out << "; stopping:";
    for (const std::string& key : p.stopping) {
        out << ' ' << key;
    }
    return out;
}

Prediction predictionOf(const std::vector<std::vector<std::string>>& csv,
                        const std::string& summary) {
    Prediction prediction;
    // An ASSERT cannot be used in a function that returns a value; with no rows the loop simply
    // does not run.
    EXPECT_FALSE(csv.empty());
    // Row 0 holds the column titles.
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string>& cells = csv[i];
        const std::string& effect = cells[kEffectColumn];
        if (effect == "reescrito") {
            prediction.rewritten.insert(cells[0]);
        } else if (effect == "interrompe") {
            prediction.stopping.insert(cells[0]);
            // An empty stopKey means no stop seen yet, so the first stopping row in CSV order sets
            // the key and reasons, and later ones only join the set.
            if (prediction.stopKey.empty()) {
                prediction.stopKey = cells[0];
                prediction.stopReasons = splitReasons(cells[kReasonColumn]);
                prediction.stopReason = prediction.stopReasons.front();
            }
        }
    }
    // The summary words its count differently when the pass would stop. A missing phrase leaves
    // -1, which no real count equals.
    prediction.writtenBeforeStop = prediction.stopKey.empty()
                                       ? countAfter(summary, "O processo gravaria ")
                                       : countAfter(summary, "depois de gravar ");
    return prediction;
}

void writeProtect(const std::filesystem::path& dbFile) {
    // Opening with both in and out keeps the table's contents, where out alone would empty it, and
    // does not create a missing file, so the final check fails for one.
    std::fstream file(dbFile, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(0x38);
    file.put('\x01');
    ASSERT_TRUE(file.good()) << dbFile;
}

}  // namespace reporttest
