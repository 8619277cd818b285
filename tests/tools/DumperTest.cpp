/*
 * Feeds table files to dumpTable and compares the text it prints: a line of field names, then one
 * line per record with tab-separated cells in UTF-8. Tables come from two sources, the corpus,
 * whose tests skip when it is absent, and small tables made on the spot in a temporary directory.
 * Refusals are checked through FormatError, whose message has to carry both the path and the
 * reason.
 */
#include "tools/Dumper.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/tools/ToolsTestSupport.h"
#include "tools/TableWriter.h"

namespace tools {
namespace {

using testing::corpusDir;
using testing::TempDir;

// Code page 0 leaves the choice to the dumper, which then goes by the table's own; any other
// number overrides it.
std::string dump(const std::filesystem::path& file, int codePage = 0) {
    std::ostringstream out;
    dumpTable(file, out, codePage);
    return out.str();
}

// Moves just past one line feed per round, so the result keeps its final one: "a\nb\nc" with n = 2
// gives "a\nb\n". Text with fewer lines ends the loop at npos, and substr then returns it whole.
std::string firstLines(const std::string& text, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) {
        at = text.find('\n', at);
        at = at == std::string::npos ? at : at + 1;
    }
    return text.substr(0, at);
}

// Known rows of corpus tables, one per kind of value the dumper prints.
TEST(DumperCorpus, PrintsKnownRows) {
    // GTEST_SKIP returns from the enclosing function, so this has to stand in the test body,
    // before the first use of the corpus.
    SKIP_WITHOUT_CORPUS();
    struct Known {
        const char* table;
        // Counts the line of field names too, so 3 means the names and two records.
        int lines;
        const char* expected;
    };
    for (const Known& k : {
             Known{"areas/STATES.DB", 3,
                   "Abv\tState\tZip From\tZip To\nAK\tAlaska\t995\t999\nAL\tAlabama\t350\t369\n"},
             Known{"fields/date4.db", 4, "DATE\n2018-01-01\n2018-02-01\n2018-01-02\n"},
             Known{"fields/time.db", 4, "Time\n01:00:01\n\n03:00:03\n"},
             Known{"fields/timestamp.db", 3, "Timestamp\n\n2020-02-01 01:00:01\n"},
             Known{"fields/logical.db", 3, "BOOL\ntrue\nfalse\n"},
             Known{"db/DECIMAL.DB", 10,
                   "DECIMAL\n-200\n-20\n-1\n1\n20\n200\n200.36\n1.37\n-1.387\n"},
             Known{"fields/long.db", 4, "Id\tLONG\n1\t1\n2\t2\n3\t\n"},
         }) {
        SCOPED_TRACE(k.table);
        EXPECT_EQ(firstLines(dump(corpusDir() / k.table), k.lines), k.expected);
    }
}

TEST(DumperCorpus, ConvertsTheCodePageToUtf8) {
    SKIP_WITHOUT_CORPUS();
    const std::string text = dump(corpusDir() / "db/AREACODES.DB");  // code page 1252
    EXPECT_NE(text.find("408\tCA\tSan José\n"), std::string::npos);
    EXPECT_NE(text.find("\tMontréal (438"), std::string::npos);
}

TEST(DumperCorpus, ReadsATableInAnotherCodePageOnRequest) {
    SKIP_WITHOUT_CORPUS();
    // é is 0xE9 in 1252; read as 850 it is Ú.
    EXPECT_NE(dump(corpusDir() / "db/AREACODES.DB", 850).find("San JosÚ"), std::string::npos);
}

TEST(Dumper, EscapesTabLineBreakAndBackslash) {
    // The C++ literals are escaped once more than the data: a real tab becomes a backslash and a
    // t, and one backslash becomes two.
    EXPECT_EQ(escapeCell("a\tb\nc\\d"), "a\\tb\\nc\\\\d");
    EXPECT_EQ(escapeCell("plain é"), "plain é");
}

// Each file is refused with an error naming the file and the fault, and nothing is printed.
void expectRefused(const std::filesystem::path& file, const std::string& fault) {
    SCOPED_TRACE(file.string());
    std::ostringstream out;
    try {
        dumpTable(file, out);
        // Records the failure without leaving the function, so the output check at the end still
        // runs.
        ADD_FAILURE() << file << ": no error";
    } catch (const FormatError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(fault), std::string::npos) << message;
    }
    // Holds only if every fault is found before the line of field names is written.
    EXPECT_EQ(out.str(), "");
}

// A table made by the maker, in a fresh directory.
std::filesystem::path makeKeyedTable(const TempDir& dir) {
    // The key flag on K makes the maker write T.PX beside T.DB, which the refusal test needs as a
    // Paradox file that is no table.
    std::istringstream rows("0001\tone\n0002\ttwo\n");
    makeTable(dir.path(), "T", parseFieldList("K:A4:key,V:A20"), {}, rows);
    return dir / "T.DB";
}

TEST(Dumper, RefusesFilesItCannotRead) {
    TempDir dir;
    testing::writeText(dir / "garbage.DB", std::string(300, 'x'));
    testing::writeText(dir / "empty.DB", "");
    makeKeyedTable(dir);
    expectRefused(dir / "missing.DB", "cannot open the file");
    expectRefused(dir / "garbage.DB", "not a Paradox file");
    expectRefused(dir / "empty.DB", "too short for a Paradox header");
    expectRefused(dir.path(), "is a directory");
    expectRefused(dir / "T.PX", "not a table");
}

// Tables of the original engines the dumper must refuse: encrypted, or in a code page it does
// not read.
TEST(DumperCorpus, RefusesTablesItCannotRead) {
    SKIP_WITHOUT_CORPUS();
    expectRefused(corpusDir() / "encrypt/encrypted.db", "the table is encrypted");
    expectRefused(corpusDir() / "encrypt/encrypted35.db", "the table is encrypted");
    expectRefused(corpusDir() / "db/ROMAN8.db", "code page 0 is not supported");
}

TEST(Dumper, RefusesABrokenChain) {
    TempDir dir;
    const auto table = makeKeyedTable(dir);
    // The link is a little-endian word, so {7, 0} sends the chain to block 7, while two short rows
    // fill only one block.
    testing::patch(table, 0x800, {7, 0});  // block 1's next link
    EXPECT_THROW(dump(table), FormatError);
}

}  // namespace
}  // namespace tools
