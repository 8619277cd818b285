// The pass over a register made from a real Paradox table of the corpus, not from our table
// maker: a Paradox 3.0 customer table (keyed on its code, with a card number and a one-letter
// column) whose three columns are renamed Cliente, CGC and Tipo in a copy.

#include <filesystem>
#include <fstream>

#include "app/UTavelin.h"
#include "normalisation/DocumentRules.h"
#include "normalisation/Register.h"
#include "tests/app/WindowTestSupport.h"

namespace {

using testsupport::Row;

// Renames fields of a Paradox 3.x table file in place. In such a header the field names are
// NUL-terminated strings right after the 79-byte table name, and the header ends with them,
// zero-padded up to its size; shorter names leave more padding.
void renameFields(const std::filesystem::path& dbFile,
                  const std::vector<std::pair<std::string, std::string>>& renames) {
    std::string bytes = testsupport::readFileBytes(dbFile);
    ASSERT_GE(bytes.size(), 0x58u);
    ASSERT_EQ(bytes[0x39], '\x03') << "a Paradox 3.0 file";
    const auto word = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t headerSize = word(0x02);
    const std::size_t fieldCount = static_cast<unsigned char>(bytes[0x21]);
    // Field types and sizes, one pointer, one pointer per field, the table name.
    const std::size_t namesAt = 0x58 + fieldCount * 2 + 4 + fieldCount * 4 + 79;

    std::vector<std::string> names;
    std::size_t at = namesAt;
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const std::size_t end = bytes.find('\0', at);
        ASSERT_LT(end, headerSize);
        names.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    for (const auto& [from, to] : renames) {
        const auto found = std::find(names.begin(), names.end(), from);
        ASSERT_NE(found, names.end()) << from;
        *found = to;
    }
    std::string area;
    for (const std::string& name : names) {
        area += name + '\0';
    }
    ASSERT_LE(namesAt + area.size(), headerSize) << "the new names must fit the header";
    area.resize(headerSize - namesAt, '\0');
    bytes.replace(namesAt, area.size(), area);
    std::ofstream(dbFile, std::ios::binary | std::ios::trunc) << bytes;
}

// The corpus family copied under the register's name: CUSTOMER.DB/.PX/.VAL -> Cad_Clientes.*.
void copyAsTheRegister(const std::filesystem::path& dir) {
    const std::filesystem::path staging = dir / "corpus";
    std::filesystem::create_directory(staging);
    testsupport::copyCorpusFamily("mtdemo/CUSTOMER.DB", staging);
    for (const auto& entry : std::filesystem::directory_iterator(staging)) {
        std::filesystem::rename(entry.path(), dir / (normalisation::Register::kTableName +
                                                     entry.path().extension().string()));
    }
    std::filesystem::remove(staging);
}

// What the pass must leave, from the rules of the document numbers.
std::vector<Row> expectedAfterThePass(const testsupport::Dump& before) {
    const auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(
            std::find(before.fieldNames.begin(), before.fieldNames.end(), name) -
            before.fieldNames.begin());
    };
    const std::size_t cgc = column("CGC");
    const std::size_t tipo = column("Tipo");
    std::vector<Row> rows = before.rows;
    for (Row& row : rows) {
        const normalisation::DocumentoNormalizado documento =
            normalisation::normalizarDocumento(row.at(cgc));
        if (documento.kind == normalisation::DocumentKind::None) {
            continue;
        }
        if (row.at(tipo).empty()) {
            row[tipo] = std::string(1, normalisation::personTypeLetter(documento.kind));
        }
        row[cgc] = documento.written;
    }
    return rows;
}

using WindowCorpusTest = apptest::WindowTest;

TEST_F(WindowCorpusTest, ARealParadox3TableGoesThroughThePass) {
    if (!std::filesystem::exists(apptest::corpusFile("mtdemo/CUSTOMER.DB"))) {
        GTEST_SKIP() << "the Paradox corpus is not at " << apptest::corpusFile("");
    }
    copyAsTheRegister(dir());
    renameFields(registerFile(),
                 {{"Customer #", "Cliente"}, {"Credit Card #", "CGC"}, {"X", "Tipo"}});
    std::string report;
    ASSERT_TRUE(testsupport::checkTable(registerFile(), &report)) << report;
    const testsupport::Dump before = testsupport::dumpTable(registerFile());
    ASSERT_EQ(before.rows.size(), 28u);
    const std::vector<Row> expected = expectedAfterThePass(before);
    ASSERT_NE(expected, before.rows) << "the table must hold numbers the pass rewrites";
    const std::string bytesBefore = apptest::snapshot(registerFile());
    const std::string indexBefore = apptest::snapshot(dir() / "Cad_Clientes.PX");
    writeStandardSettings(dir());
    createWindow();

    press();

    EXPECT_EQ(dialogTexts(), std::vector<QString>{apptest::messageBox(apptest::kCompletion)});
    const testsupport::Dump after = testsupport::dumpTable(registerFile());
    EXPECT_EQ(after.fieldNames, before.fieldNames);
    EXPECT_EQ(after.rows, expected);
    EXPECT_EQ(apptest::differingCells(bytesBefore, registerFile()),
              apptest::changedCells(before, after))
        << "only the CGC and Tipo of rewritten rows change";
    EXPECT_EQ(apptest::snapshot(dir() / "Cad_Clientes.PX"), indexBefore);
    EXPECT_TRUE(testsupport::checkTable(registerFile(), &report)) << report;
}

}  // namespace
