// paradox-dump: prints a Paradox table as tab-separated UTF-8.

#include <charconv>
#include <iostream>
#include <string>

#include "tools/Dumper.h"

namespace {

constexpr const char* kUsage =
    "usage: paradox-dump [--codepage 437|850|1252] FILE\n"
    "\n"
    "Prints the table FILE (.DB, Paradox 3 to 7) as tab-separated UTF-8: a line of field names,\n"
    "then one line per row in the table's order. Null is an empty cell; tab, line break and\n"
    "backslash inside values are written \\t, \\n and \\\\. Numbers print in their shortest exact\n"
    "form, dates as YYYY-MM-DD, times as HH:MM:SS, logicals as true/false, blobs as <memo>,\n"
    "<blob>, ..., BCD and bytes fields as hexadecimal.\n"
    "Alpha text is read in the table's code page; Paradox 3 tables carry none and are read as\n"
    "code page 850. --codepage reads the table as the given code page instead.\n"
    "Exit status 1, with a message, for a file that cannot be read.\n";

}  // namespace

int main(int argc, char** argv) {
    // Lets the output stream buffer apart from C stdio, which matters with one write per row. It
    // has to come before any output.
    std::ios::sync_with_stdio(false);
    // 0 means no override, so dumpTable uses the table's own code page.
    int codePage = 0;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // When --codepage is the last argument it has no value, fails this test and ends in the
        // usage message below.
        if (a == "--codepage" && i + 1 < argc) {
            const std::string v = argv[++i];
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), codePage);
            // Both tests are needed: "abc" sets the error code, while "850x" parses as 850 and
            // shows only in the end pointer. Whether the page is supported is decided later, in
            // dumpTable, and gives status 1 instead of 2.
            if (ec != std::errc() || end != v.data() + v.size()) {
                std::cerr << "paradox-dump: --codepage needs a number, got '" << v << "'\n";
                return 2;
            }
        } else if (a.starts_with("--") || !file.empty()) {
            // Reached for an unknown long option or a second file name.
            std::cerr << kUsage;
            return 2;
        } else {
            file = a;
        }
    }
    if (file.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        tools::dumpTable(file, std::cout, codePage);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "paradox-dump: " << e.what() << '\n';
        return 1;
    }
}
