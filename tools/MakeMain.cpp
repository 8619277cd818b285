// paradox-make: creates a Paradox 7 table from tab-separated UTF-8 rows on standard input.

#include <charconv>
#include <iostream>
#include <string>
#include <vector>

#include "tools/TableWriter.h"

namespace {

// Goes to standard output with status 0 for --help, and to standard error with status 2 when there
// are not exactly three positional arguments. The limits it lists are enforced in
// tools/TableWriter.cpp, so a change there has to be repeated in this text.
constexpr const char* kUsage =
    "usage: paradox-make [--block-size KIB] [--codepage 1252|850|437] [--index "
    "FIELD[+FIELD...]]...\n"
    "                    DIR TABLE FIELDS < ROWS\n"
    "\n"
    "Creates DIR/TABLE.DB (and DIR/TABLE.PX when FIELDS has key fields) as a Paradox 7 table.\n"
    "FIELDS lists NAME:TYPE[:key] items separated by commas, key fields first, e.g.\n"
    "  Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40\n"
    "Types: A1..A255 (alpha), S (short), I (long), + (autoincrement), N (number), $ (money),\n"
    "L (true/false), D (YYYY-MM-DD), T (HH:MM:SS[.mmm]).\n"
    "ROWS: one row per line, cells separated by tabs, UTF-8; an empty cell is null; \\t, \\n and\n"
    "\\\\ stand for tab, line break and backslash. A keyed table is sorted by the key's bytes.\n"
    "  --block-size KIB   1, 2 (default), 3, 4, 16 or 32\n"
    "  --codepage CP      1252 (default, sort order DBWINUS0), 850 or 437 (sort order ascii)\n"
    "  --index FIELDS     a secondary index on one field (TABLE.Xnn/.Ynn, nn its number in hex)\n"
    "                     or several joined by + (TABLE.XGn/.YGn); maintained on a keyed table,\n"
    "                     non-maintained on an unkeyed one\n";

// Accepts a value only when from_chars consumes all of it: "4K" stops at the K and is refused, as
// are an empty value and one too large for int. Whether the number is a legal block size or code
// page is left to makeTable.
int parseNumber(const std::string& option, const std::string& value) {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size()) {
        throw tools::MakeError(option + " needs a number, got '" + value + "'");
    }
    return n;
}

// "FK1+FK" into its field names.
std::vector<std::string> splitIndexFields(const std::string& list) {
    // Starting with one empty name means the result has at least one element. "A++B" gives A, an
    // empty name and B; the empty one is refused later, because parseFieldList lets no field have
    // an empty name.
    std::vector<std::string> names(1);
    for (const char c : list) {
        if (c == '+') {
            names.emplace_back();
        } else {
            names.back() += c;
        }
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        tools::MakeOptions options;
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Takes effect as soon as the loop reaches it, before the positional arguments are
            // counted.
            if (a == "--help" || a == "-h") {
                std::cout << kUsage;
                return 0;
            } else if ((a == "--block-size" || a == "--codepage") && i + 1 < argc) {
                (a == "--block-size" ? options.blockSizeKiB : options.codePage) =
                    parseNumber(a, argv[++i]);
            } else if (a == "--index" && i + 1 < argc) {
                // The order of the --index options matters: composite indexes are numbered G0, G1
                // and so on in this order.
                options.indexes.push_back(splitIndexFields(argv[++i]));
            } else if (a.starts_with("--")) {
                throw tools::MakeError("unknown option " + a);
            } else {
                args.push_back(a);
            }
        }
        if (args.size() != 3) {
            std::cerr << kUsage;
            return 2;
        }
        const auto fields = tools::parseFieldList(args[2]);
        const auto result = tools::makeTable(args[0], args[1], fields, options, std::cin);
        std::cout << args[1] << ".DB: " << result.rows << " rows in " << result.tableBlocks
                  << " blocks";
        // Zero levels means an unkeyed table or a keyed one without rows; in the second case the
        // .PX is still made but not mentioned here.
        if (result.indexLevels > 0) {
            std::cout << "; " << args[1] << ".PX: " << result.indexBlocks << " blocks, "
                      << result.indexLevels << " level(s)";
        }
        if (result.secondaryIndexes > 0) {
            std::cout << "; " << result.secondaryIndexes << " secondary index(es)";
        }
        std::cout << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "paradox-make: " << e.what() << '\n';
        return 1;
    }
}
