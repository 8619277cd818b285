// paradox-sample-rows: prints the rows of the sample client register for paradox-make.

#include <charconv>
#include <iostream>
#include <string>

#include "tools/sample/SampleRows.h"

namespace {

// The defaults 3000 and 1 and the field list repeat values held in main and kSampleRegisterFields,
// so they must change together.
constexpr const char* kUsage =
    "usage: paradox-sample-rows [--rows N] [--seed S]\n"
    "\n"
    "Prints N (default 3000) rows of the sample client register Cad_Clientes as tab-separated\n"
    "UTF-8, in key order, the same for the same seed (default 1). Feed them to\n"
    "  paradox-make DIR Cad_Clientes Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40\n"
    "Client codes are 0001..9999 up to 9999 rows, else 4 characters of 0-9A-Z.\n";

// Accepts only a whole string of decimal digits: empty text, a sign, trailing characters as in
// "12x" or a value above 32 bits fails. After "12x" v already holds 12, so callers must not use it
// on failure.
bool parse(const std::string& s, std::uint32_t& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::uint32_t rows = 3000;
    std::uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((a == "--rows" || a == "--seed") && i + 1 < argc &&
            parse(argv[i + 1], a == "--rows" ? rows : seed)) {
            ++i;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    try {
        tools::sample::writeSampleRows(std::cout, rows, seed);
        // Flushing first makes the stream state reflect buffered output too, so a failed write
        // ends in exit code 1.
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "paradox-sample-rows: " << e.what() << '\n';
        return 1;
    }
}
