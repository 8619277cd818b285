// The sample register: the rows the generator writes and the script that makes the register
// with the table maker.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "tests/tools/ToolsTestSupport.h"
#include "tools/sample/SampleRows.h"

namespace tools::sample {
namespace {

using tools::testing::quote;
using tools::testing::run;
using tools::testing::TempDir;
using tools::testing::tool;

// The sample register: a keyed Cad_Clientes that passes the checker, and a Brivanto.ini
// pointing at its directory; the rows hold every way of writing the numbers the pass meets.
TEST(SampleRegister, ScriptPreparesTheRegisterAndTheSettings) {
    TempDir dir;
    const auto out = dir / "sample";
    // The build directory is passed in the environment of this one command, so the script uses the
    // tools of this build.
    const auto made =
        run("TAVELIN_BUILD_DIR=" + quote(TAVELIN_BUILD_DIR) + " " +
            quote(std::string(TAVELIN_SOURCE_DIR) + "/tools/sample/make-sample-register.sh") + " " +
            quote(out.string()));
    ASSERT_EQ(made.status, 0) << made.out;
    // Needs the directory to exist, so it comes after the script's status check. It also resolves
    // symbolic links, as the path in the settings file is expected to be.
    const auto absolute = std::filesystem::canonical(out).string();
    EXPECT_EQ(tools::testing::readText(out / "Brivanto.ini"),
              "[BDados]\r\nTipo=Standard\r\nCaminho=" + absolute + "\r\n");

    const std::string db = quote((out / "Cad_Clientes.DB").string());
    ASSERT_EQ(run(tool("paradox-check") + " " + db).status, 0);
    const auto dumped = run(tool("paradox-dump") + " " + db);
    ASSERT_EQ(dumped.status, 0);

    std::istringstream lines(dumped.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Cliente\tCGC\tTipo\tNome");
    int rows = 0;
    std::map<std::string, int> kinds;
    // regex_match has to cover the whole cell, so 11 digits count as a CPF and never as a wrong
    // length. The kinds can overlap: a cell of two or more spaces is both blank and spaces around.
    const std::vector<std::pair<std::string, std::regex>> patterns = {
        {"cpf digits", std::regex("\\d{11}")},
        {"cpf masked", std::regex("\\d{3}\\.\\d{3}\\.\\d{3}-\\d{2}")},
        {"cpf prefixed", std::regex("CPF .*")},
        {"cnpj digits", std::regex("\\d{14}")},
        {"cnpj masked", std::regex("\\d{2}\\.\\d{3}\\.\\d{3}/\\d{4}-\\d{2}")},
        {"cnpj alphanumeric", std::regex("[0-9A-Z. /-]*[A-Z][0-9A-Z. /-]*")},
        {"spaces around", std::regex(" .* ")},
        {"blank", std::regex(" +")},
        {"null", std::regex("")},
        {"wrong length", std::regex("\\d{10}|\\d{12}|\\d{13}|\\d{15}")},
    };
    while (std::getline(lines, line)) {
        ++rows;
        // Four characters of code and the tab make five. Row 1 asks for index 0, so the line has
        // to begin with "0001" and a tab; this also proves that the dump is in key order without
        // gaps.
        ASSERT_EQ(line.substr(0, 5), sampleClientCode(rows - 1, 3000) + "\t");
        // Runs from position 5 to the next tab. An empty cell has that tab at 5 itself, which
        // gives length 0 and matches the null pattern.
        const std::string cgc = line.substr(5, line.find('\t', 5) - 5);
        for (const auto& [kind, pattern] : patterns) {
            // The match result adds 0 or 1.
            kinds[kind] += std::regex_match(cgc, pattern);
        }
        kinds["tipo empty"] += line.find("\t\t") != std::string::npos;
        // 0xC3 is the UTF-8 lead byte of the letters from À to ÿ, which include the Portuguese
        // accented ones.
        kinds["accents"] += line.find_first_of("\xC3") != std::string::npos;
    }
    EXPECT_EQ(rows, 3000);
    for (const auto& kind : {"cpf digits", "cpf masked", "cpf prefixed", "cnpj digits",
                             "cnpj masked", "cnpj alphanumeric", "spaces around", "blank", "null",
                             "wrong length", "tipo empty", "accents"}) {
        // A kind that was never counted is created here as 0 and fails with its name. The
        // threshold leaves room for the mix to change without losing a kind.
        EXPECT_GE(kinds[kind], 10) << kind;
    }
}

TEST(SampleRegister, CheckDigits) {
    // By the public modulo 11 rule, weights 10 to 2 sum to 210, remainder 1, which gives 0;
    // weights 11 to 2 over the ten digits sum to 255, remainder 2, which gives 11 - 2 = 9.
    EXPECT_EQ(cpfCheckDigits("123456789"), "09");
    EXPECT_EQ(cpfCheckDigits("390533447"), "05");
    EXPECT_EQ(cnpjCheckDigits("112223330001"), "81");
    // In the alphanumeric form a letter counts as its ASCII code minus 48, so A is 17, and digits
    // keep their value.
    EXPECT_EQ(cnpjCheckDigits("12ABC34501DE"), "35");  // the revenue service's alphanumeric example
}

// Up to 3000 clients the codes are plain decimal. A million do not fit four decimal digits, so
// base 36 is used, where index 35 is number 36, written "0010".
TEST(SampleRegister, ClientCodesKeepByteOrder) {
    EXPECT_EQ(sampleClientCode(0, 3000), "0001");
    EXPECT_EQ(sampleClientCode(2999, 3000), "3000");
    EXPECT_EQ(sampleClientCode(0, 1000000), "0001");
    EXPECT_EQ(sampleClientCode(35, 1000000), "0010");
    EXPECT_LT(sampleClientCode(8, 1000000), sampleClientCode(9, 1000000));  // "0009" < "000A"
    EXPECT_EQ(sampleClientCode(9, 1000000), "000A");
    std::ostringstream out;
    // 1,679,616 is 36 to the fourth power. Numbering starts at 1, so the last code would need a
    // fifth character; one client fewer would just fit.
    EXPECT_THROW(writeSampleRows(out, 1679616, 1), std::invalid_argument);
}

}  // namespace
}  // namespace tools::sample
