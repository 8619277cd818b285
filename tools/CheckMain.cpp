// paradox-check: checks that a Paradox table and its index files are structurally valid.

#include <iostream>
#include <string>

#include "tools/Checker.h"

namespace {

// The exit statuses named here are set by main's return values below; a wrong command line returns
// 2, which this text does not mention.
constexpr const char* kUsage =
    "usage: paradox-check FILE\n"
    "\n"
    "Checks the table FILE (.DB) and the index files beside it (.PX, maintained .Xnn/.XGn with\n"
    "their .Ynn/.YGn): header, block chain, record and block counts, key order, the primary\n"
    "index tree against the table's blocks, and the rows of maintained secondary indexes.\n"
    "Prints what it checked and \"ok\" (exit status 0), or each fault found (exit status 1).\n";

}  // namespace

int main(int argc, char** argv) {
    // Help counts only as the sole argument. With anything else beside it, the count test below
    // rejects the command line.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // Usage goes to the error stream here, so it does not mix with a report that is piped
    // elsewhere.
    if (argc != 2) {
        std::cerr << kUsage;
        return 2;
    }
    const auto report = tools::checkTable(argv[1]);
    for (const auto& note : report.notes) {
        std::cout << "note: " << note << '\n';
    }
    for (const auto& fault : report.faults) {
        std::cout << "fault: " << fault << '\n';
    }
    // Any fault ends the output here, so the summary below is printed only for a table without
    // faults. Notes do not affect the status.
    if (!report.ok()) {
        std::cout << report.faults.size() << " fault(s)\n";
        return 1;
    }
    std::cout << "chain: " << report.chainBlocks << " block(s), " << report.records
              << " record(s)\n";
    if (report.primaryIndexLevels > 0) {
        std::cout << "primary index: " << report.primaryIndexLevels << " level(s)\n";
    }
    for (const auto& x : report.secondaryIndexes) {
        std::cout << x.extension << (x.maintained ? ": maintained on " : ": non-maintained on ");
        // Joins the field names with "+", as in "X06: maintained on City+Name".
        for (std::size_t i = 0; i < x.fields.size(); ++i) {
            std::cout << (i ? "+" : "") << x.fields[i];
        }
        std::cout << '\n';
    }
    std::cout << "ok\n";
    return 0;
}
