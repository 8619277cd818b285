// The built tools run as processes, the way developers and other tests use them.

#include <gtest/gtest.h>

#include "tests/tools/ToolsTestSupport.h"

namespace tools {
namespace {

using testing::quote;
using testing::run;
using testing::TempDir;
using testing::tool;

TEST(ToolsProcess, MakeCheckDumpRoundTrip) {
    TempDir dir;
    // The rows come in reverse key order, and the doubled backslash puts an escaped tab, not a
    // real one, into the name cell.
    const std::string rows = "0002\t123.456.789-09\tF\tJoão\\tda Conceição\n0001\t\t\tÂngela São\n";
    testing::writeText(dir / "rows.tsv", rows);
    // The shell opens the rows file as standard input, so both paths are quoted in case they hold
    // spaces.
    const auto made =
        run(tool("paradox-make") + " --block-size 4 --codepage 850 " + quote(dir.path().string()) +
            " Cad_Clientes Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40 < " +
            quote((dir / "rows.tsv").string()));
    // Fatal, because the checker and the dumper below need the table.
    ASSERT_EQ(made.status, 0) << made.out;

    const std::string db = quote((dir / "Cad_Clientes.DB").string());
    const auto checked = run(tool("paradox-check") + " " + db);
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_TRUE(checked.out.ends_with("ok\n")) << checked.out;

    const auto dumped = run(tool("paradox-dump") + " " + db);
    EXPECT_EQ(dumped.status, 0);
    // The same rows in key order, with the tab still escaped and the text back in UTF-8 after its
    // time in code page 850.
    EXPECT_EQ(dumped.out,
              "Cliente\tCGC\tTipo\tNome\n0001\t\t\tÂngela São\n0002\t123.456.789-09\tF\tJoão\\tda "
              "Conceição\n");
}

TEST(ToolsProcess, ErrorsExitWithStatusOneAndAMessage) {
    TempDir dir;
    const std::string missing = quote((dir / "missing.DB").string());
    const auto dumped = run(tool("paradox-dump") + " " + missing);
    EXPECT_EQ(dumped.status, 1);
    EXPECT_NE(dumped.out.find("paradox-dump: "), std::string::npos);
    EXPECT_NE(dumped.out.find("missing.DB: cannot open the file"), std::string::npos) << dumped.out;

    const auto checked = run(tool("paradox-check") + " " + missing);
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find("fault: "), std::string::npos) << checked.out;

    // The shell's printf turns the escape into a line feed. A pipeline's status is that of its
    // last command, so made.status is the maker's. "abcde" is one character over A4.
    const auto made = run("printf 'abcde\\n' | " + tool("paradox-make") + " " +
                          quote(dir.path().string()) + " T K:A4:key");
    EXPECT_EQ(made.status, 1);
    EXPECT_NE(made.out.find("paradox-make: line 1, field \"K\": value is longer"),
              std::string::npos)
        << made.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "T.DB"));

    // Wrong usage exits with 2, apart from the 1 of a failed job.
    EXPECT_EQ(run(tool("paradox-make") + " only-one-argument").status, 2);
}

TEST(ToolsProcess, CheckNamesEachFault) {
    TempDir dir;
    const auto made = run("printf '1\\n2\\n3\\n' | " + tool("paradox-make") + " " +
                          quote(dir.path().string()) + " T K:A1:key");
    ASSERT_EQ(made.status, 0) << made.out;
    // Changes the low byte of a little-endian count, from 3 to 9, leaving the higher bytes at
    // zero.
    testing::patch(dir / "T.DB", 0x06, {9});                     // record count
    // Skips the 2 KiB header, the 6-byte block header, the one-byte key and the two-byte block
    // number. Index numbers are stored high byte first with the sign bit flipped, so 0x8002 reads
    // as 2. With both files patched, one run has to report both faults.
    testing::patch(dir / "T.PX", 0x800 + 6 + 1 + 2, {0x80, 2});  // leaf count
    const auto checked = run(tool("paradox-check") + " " + quote((dir / "T.DB").string()));
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find("the chain holds 3 records, the header says 9"), std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("count 2, the block holds 3"), std::string::npos) << checked.out;
}

}  // namespace
}  // namespace tools
