/*
 * Makes tables with makeTable from escaped text rows and reads them back through the checker, the
 * dumper and the raw header, so that the modules test each other. Parameterised round trips cover
 * field types, code pages, block sizes and index depths, and a second parameterised set covers
 * input that has to be refused without leaving a file. Further tests look below the dump, at a
 * stored byte, at secondary indexes and at a header compared with one from the corpus. Each test
 * writes into its own TempDir, under the table name T.
 */
#include "tools/TableWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/tools/ToolsTestSupport.h"
#include "tools/Bytes.h"
#include "tools/Checker.h"
#include "tools/Dumper.h"
#include "tools/TableFile.h"

namespace tools {
namespace {

using testing::TempDir;

std::string dump(const std::filesystem::path& file) {
    std::ostringstream out;
    dumpTable(file, out);
    return out.str();
}

// Puts one fault on each line, so a failed assertion shows all that the checker found and not just
// the first.
std::string faultsOf(const CheckReport& r) {
    std::string s;
    for (const auto& f : r.faults) {
        s += f + "\n";
    }
    return s;
}

struct RoundTrip {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* fields;
    int blockKiB;
    int codePage;
    std::string rows;      // input, escaped as the dumper escapes
    std::string expected;  // the dump's rows (after the names line); empty: the same as rows
    // 0 when no primary index level is expected, for an unkeyed table or a keyed one without rows;
    // 1 when a single leaf level covers all blocks; 2 when a level above the leaves is needed.
    int indexLevels;
};

class MakeRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// What the maker writes passes the checker, and the dumper gives back exactly the input (in key
// order for keyed tables).
TEST_P(MakeRoundTrip, CheckerPassesAndDumpGivesBackTheRows) {
    const RoundTrip& t = GetParam();
    TempDir dir;
    MakeOptions options;
    options.blockSizeKiB = t.blockKiB;
    options.codePage = t.codePage;
    const auto fields = parseFieldList(t.fields);
    std::istringstream in(t.rows);
    makeTable(dir.path(), "T", fields, options, in);

    const CheckReport report = checkTable(dir / "T.DB");
    // Stops here on a fault, since comparing the dump of a broken table would only add noise.
    ASSERT_TRUE(report.ok()) << faultsOf(report);
    EXPECT_EQ(report.primaryIndexLevels, t.indexLevels);
    std::string names;
    for (const auto& f : fields) {
        // The separator goes before each name except the first, which gives the dumper's first
        // line without a trailing tab.
        names += (names.empty() ? "" : "\t") + f.field.rawName;
    }
    // A case with both strings empty, such as EmptyKeyed, expects the names line alone.
    EXPECT_EQ(dump(dir / "T.DB"), names + "\n" + (t.expected.empty() ? t.rows : t.expected));

    const Header h = TableFile(dir / "T.DB").header();
    EXPECT_EQ(h.codePage, t.codePage);
    // The header's block size code is the size in KiB itself, so no conversion is needed.
    EXPECT_EQ(h.blockSizeCode, t.blockKiB);
    EXPECT_EQ(h.version, kVersion7);
}

// n rows in key order: a 4-character key of 0-9A-Z, and with a value a second cell.
std::string manyRows(std::uint32_t n, const std::string& value = "") {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string rows;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string key(4, '0');
        // Writes i + 1 in base 36 from the last character to the first: i = 35 gives 36, so
        // "0010". The digits stand in ASCII order, so the keys rise in byte order as the index
        // needs. Four characters hold at most 1,679,615 keys.
        for (std::uint32_t rest = i + 1, at = 4; at-- > 0; rest /= 36) {
            key[at] = kDigits[rest % 36];
        }
        // The row number after the value makes each second cell different, so a row that is lost,
        // repeated or moved shows up in the dump.
        rows += key + (value.empty() ? "" : "\t" + value + std::to_string(i)) + "\n";
    }
    return rows;
}

// Keyed cases give their rows out of order where the expected text differs: CompositeKey sorts by
// A and then by B as a signed number, so x with -1 comes before x with 2. ValuesFillingTheField
// measures width in characters of the code page, not in UTF-8 bytes, where each ã takes two. In
// TwoLevelIndex a 2 KiB block holds 510 keys after its 6-byte block header; 64 blocks sum to
// 32,640, which fits a signed 16-bit count, while 65 would make 33,150.
INSTANTIATE_TEST_SUITE_P(
    Tables, MakeRoundTrip,
    ::testing::Values(
        RoundTrip{"UnkeyedWindowsAccentsAndNulls", "Nome:A40,Tipo:A1", 2, 1252,
                  "João da Conceição\tF\n\t\nÂngela São\t\n€ Šž “aspas”\tJ\n", "", 0},
        RoundTrip{"KeyedDosLatin1OneKiB", "Cliente:A4:key,Nome:A20", 1, 850,
                  "0003\tSebastião ╬\n0001\tÇÃÕ ÿ\n0002\t\n",
                  "0001\tÇÃÕ ÿ\n0002\t\n0003\tSebastião ╬\n", 1},
        RoundTrip{"KeyedDosUsFourKiB", "K:A2:key,V:A10", 4, 437, "b\tÇüé░\na\tñ\n",
                  "a\tñ\nb\tÇüé░\n", 1},
        RoundTrip{"ValuesFillingTheField", "K:A4:key,V:A12", 3, 1252,
                  "ABCD\tãããããããããããã\nABCE\t123456789012\n", "", 1},
        RoundTrip{"EscapedTabLineBreakBackslash", "V:A10", 16, 1252, "a\\tb\na\\nb\\\\\n\\\\\n", "",
                  0},
        RoundTrip{"NumbersDatesLogicals", "S:S,I:I,N:N,M:$,L:L,D:D,T:T,P:+", 32, 1252,
                  "-32767\t2147483647\t-1.5\t0.1\ttrue\t2024-02-29\t23:59:59.999\t1\n"
                  "\t\t\t\t\t\t\t\n"
                  "0\t-2147483647\t0\t1e+300\tfalse\t0001-01-01\t00:00:00\t2\n",
                  "", 0},
        RoundTrip{"CompositeKey", "A:A2:key,B:I:key,C:A1", 2, 1252, "x\t2\tc\nx\t-1\tb\na\t5\ta\n",
                  "a\t5\ta\nx\t-1\tb\nx\t2\tc\n", 1},
        RoundTrip{"EmptyKeyed", "K:A4:key", 2, 1252, "", "", 0},
        // 200,000 keys of 4 bytes: 393 blocks; a leaf may list only 64 of them, since the summed
        // count of a leaf must fit the record short of its parent entry: two levels.
        RoundTrip{"TwoLevelIndex", "K:A4:key", 2, 1252, manyRows(200000), "", 2},
        RoundTrip{"TwoLevelIndexOneKiB", "K:A4:key,V:A40", 1, 1252, manyRows(3000, "São João "), "",
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeTable, WritesAlphaInTheTablesCodePage) {
    TempDir dir;
    MakeOptions options;
    options.codePage = 850;
    std::istringstream in("ã\n");
    makeTable(dir.path(), "T", parseFieldList("V:A1"), options, in);
    const TableFile t(dir / "T.DB");
    // Looks at the first stored byte of the first record instead of a dump, because a dump would
    // decode with the same code page and could hide a matching mistake on both sides.
    EXPECT_EQ(t.chain().at(0).data[0], 0xC6);  // ã in code page 850 (0xE3 in 1252)
}

// Secondary indexes as the original engines lay them out, checked by the checker (which the
// corpus tests hold to the original engines' files): maintained ones on a keyed table, single
// and composite; a non-maintained one on an unkeyed table.
TEST(MakeTable, SecondaryIndexesPassTheChecker) {
    struct Case {
        const char* name;
        const char* fields;
        std::vector<std::vector<std::string>> indexes;
        std::vector<SecondaryIndexReport> expected;
    };
    std::string rows;
    // The keys 10000 to 12999 all fill five characters and are unique. City has 37 values and N
    // has 5, so both repeat heavily, and even the pair has only 185 combinations for 3000 rows.
    // The secondary indexes therefore have to cope with long runs of equal values.
    for (int i = 0; i < 3000; ++i) {
        rows += std::to_string(10000 + i) + "\tcity " + std::to_string(i % 37) + "\t" +
                std::to_string(i % 5) + "\n";
    }
    // City is the second field in both lists and its index is expected as X02, while the composite
    // one is expected as XG0. Only the keyed table's indexes are reported as maintained.
    for (const Case& c : {
             Case{"keyed",
                  "K:A5:key,City:A40,N:S",
                  {{"City"}, {"N", "City"}},
                  {{"X02", true, {"City"}}, {"XG0", true, {"N", "City"}}}},
             Case{"unkeyed", "K:A5,City:A40,N:S", {{"City"}}, {{"X02", false, {"City"}}}},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::istringstream in(rows);
        MakeOptions options;
        // Small blocks spread 3000 rows over many of them, so the indexes cover more than one data
        // block.
        options.blockSizeKiB = 1;
        options.indexes = c.indexes;
        const MakeResult made = makeTable(dir.path(), "T", parseFieldList(c.fields), options, in);
        EXPECT_EQ(made.secondaryIndexes, static_cast<int>(c.indexes.size()));
        const CheckReport report = checkTable(dir / "T.DB");
        EXPECT_TRUE(report.ok()) << (report.faults.empty() ? "" : report.faults.front());
        // Has to be fatal, since the loop below indexes the report by the expected count.
        ASSERT_EQ(report.secondaryIndexes.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(report.secondaryIndexes[i].extension, c.expected[i].extension);
            EXPECT_EQ(report.secondaryIndexes[i].maintained, c.expected[i].maintained);
            EXPECT_EQ(report.secondaryIndexes[i].fields, c.expected[i].fields);
        }
    }
}

// Header bytes as Paradox 7 writes them: everything but the counters, pointers and times equals
// the corpus table made with the same fields and code page.
TEST(MakeTableCorpus, HeaderMatchesAParadox7TableOfTheCorpus) {
    SKIP_WITHOUT_CORPUS();
    const auto corpusFile = testing::corpusDir() / "db/CONTACTS.DB";  // unkeyed, 437, ascii
    const std::string original = testing::readText(corpusFile);
    // A view into the string above, which has to outlive it. The cast makes bytes over 0x7F
    // compare as unsigned values.
    const std::span<const unsigned char> bytes(
        reinterpret_cast<const unsigned char*>(original.data()), original.size());
    const Header h = parseHeader(bytes, corpusFile.string());
    HeaderPlan plan;
    plan.tableFileName = "resttemp.DB";
    // Fields, counts and block size come from the parsed corpus header, so a differing byte points
    // to how the header is built and not to different input.
    plan.fields = h.fields;
    plan.codePage = 437;
    plan.blockSizeCode = h.blockSizeCode;
    plan.recordCount = h.recordCount;
    plan.fileBlocks = h.fileBlocks;
    // Copied from the original because this time is not among the ignored offsets and would
    // otherwise differ.
    plan.updateTime = readDword(bytes, 0x60);
    const auto built = buildTableHeader(plan);
    // Keeps the byte loop from comparing headers of different lengths.
    ASSERT_EQ(built.size(), h.headerSize);

    const std::size_t n = h.fields.size();
    // Two bytes per field come before this array. With 4 fields it starts at 0x80 and covers 20
    // bytes, up to but not including 0x94.
    const std::size_t pointers = 0x78 + 2 * n;  // 4 + 4n bytes of in-memory pointers
    auto ignored = [&](std::size_t at) {
        return (at >= 0x12 && at < 0x1E) ||                    // family number, pointers
               (at >= 0x2D && at < 0x38) ||                    // change counters, pointers
               at == 0x70 ||                                   // changeCount4
               (at >= pointers && at < pointers + 4 + 4 * n);  // pointers
    };
    for (std::size_t at = 0; at < built.size(); ++at) {
        if (!ignored(at)) {
            // Fatal, so only the first differing offset is printed; one shifted part would
            // otherwise flood the output.
            ASSERT_EQ(built[at], bytes[at]) << "at offset 0x" << std::hex << at;
        }
    }
}

struct BadInput {
    const char* name;
    const char* fields;
    int blockKiB;
    int codePage;
    std::string rows;
    // A part of the message, enough to tell this refusal from the others.
    const char* expected;
};

class MakeRefuses : public ::testing::TestWithParam<BadInput> {};

TEST_P(MakeRefuses, WithAClearErrorAndNoFiles) {
    const BadInput& t = GetParam();
    TempDir dir;
    MakeOptions options;
    options.blockSizeKiB = t.blockKiB;
    options.codePage = t.codePage;
    std::istringstream in(t.rows);
    try {
        // The field list is parsed inside the try, so a MakeError from either call counts as the
        // refusal.
        makeTable(dir.path(), "T", parseFieldList(t.fields), options, in);
        FAIL() << "no error";
    } catch (const MakeError& e) {
        EXPECT_NE(std::string(e.what()).find(t.expected), std::string::npos) << e.what();
    }
    // A refusal may not leave a partial table behind, even for a fault such as a duplicate key
    // that shows only once later rows are read.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Several cases sit just past a limit: -32768 is refused for a short while the round trip accepts
// -32767, and five fields of 255 bytes make 1275, more than the 1024 of a block. "\xC3(" is a
// UTF-8 lead byte without its continuation byte. DuplicateKeys expects the rows numbered as in the
// input, 1 and 3, although sorting brings them together.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MakeRefuses,
    ::testing::Values(
        BadInput{"ValueTooLong", "K:A4:key,V:A2", 2, 1252, "0001\tab\n0002\tabc\n",
                 "line 2, field \"V\": value is longer than the field's 2 characters"},
        BadInput{"AccentedValueTooLong", "V:A2", 2, 1252, "ããã\n", "longer than the field's 2"},
        BadInput{"NotInWindows1252", "V:A10", 2, 1252, "Łódź\n", "has no place in code page 1252"},
        BadInput{"NotInCodePage850", "V:A10", 2, 850, "10 €\n", "has no place in code page 850"},
        BadInput{"InvalidUtf8", "V:A10", 2, 1252, "\xC3(\n", "not valid UTF-8"},
        BadInput{"DuplicateKeys", "K:A4:key,V:A2", 2, 1252, "0001\ta\n0002\tb\n0001\tc\n",
                 "rows 1 and 3 have the same key"},
        BadInput{"CellCount", "K:A4,V:A2", 2, 1252, "x\n",
                 "line 1: 1 cells, the table has 2 fields"},
        BadInput{"UnknownEscape", "V:A10", 2, 1252, "a\\xb\n", "line 1: unknown escape"},
        BadInput{"NotAnInteger", "S:S", 2, 1252, "12a\n", "'12a' is not an integer"},
        BadInput{"ShortOutOfRange", "S:S", 2, 1252, "-32768\n", "out of range"},
        BadInput{"NoSuchDay", "D:D", 2, 1252, "2023-02-29\n", "not a day of the calendar"},
        BadInput{"NotALogical", "L:L", 2, 1252, "yes\n", "not true or false"},
        BadInput{"BlockSize", "V:A1", 5, 1252, "", "block size 5 KiB"},
        BadInput{"CodePage", "V:A1", 2, 936, "", "code page 936"},
        BadInput{"RecordTooBig", "A:A255,B:A255,C:A255,D:A255,E:A255", 1, 1252, "",
                 "a record of 1275 bytes does not fit a block of 1 KiB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeTable, RefusesBadFieldLists) {
    // Key fields have to lead the list, names are compared without regard to case, and alpha sizes
    // 0 and 256 are the nearest values outside 1 to 255.
    for (const auto& [list, expected] :
         std::vector<std::pair<std::string, std::string>>{{"K:A4,V:A2:key", "must come before"},
                                                          {"K:A0", "alpha size"},
                                                          {"K:A256", "alpha size"},
                                                          {"K:X", "unknown or unsupported type"},
                                                          {"K:M10", "unknown or unsupported type"},
                                                          {"K:A4,k:A4", "used twice"},
                                                          {"K:A4:primary", "unknown flag"},
                                                          {"K", "is not NAME:TYPE"},
                                                          {"", "is not NAME:TYPE"}}) {
        try {
            parseFieldList(list);
            // Not fatal, so the remaining lists are still tried.
            ADD_FAILURE() << list << ": no error";
        } catch (const MakeError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos)
                << list << ": " << e.what();
        }
    }
}

TEST(MakeTable, RefusesToReplaceAnExistingTable) {
    TempDir dir;
    // Only the index file exists, not T.DB, which shows that a leftover of the same table name is
    // enough to refuse.
    testing::writeText(dir / "T.PX", "earlier");
    std::istringstream in("a\n");
    EXPECT_THROW(makeTable(dir.path(), "T", parseFieldList("K:A1:key"), MakeOptions{}, in),
                 MakeError);
    // The earlier file has to keep its content, so the check for existing files must come before
    // anything is opened for writing.
    EXPECT_EQ(testing::readText(dir / "T.PX"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(dir / "T.DB"));
}

}  // namespace
}  // namespace tools
