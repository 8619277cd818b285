// A table's files and the original engine's lock files are matched by ASCII case only, never by
// the locale's rules: under a Turkish locale, where 'I' and 'i' are not each other's case,
// CAD_CLIENTES.X02 still indexes Cad_Clientes and CAD_CLIENTES.LCK still keeps the pass out.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/data/Errors.h"
#include "platform/data/files/FileSystem.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/data/paradox/TableFamily.h"
#include "tests/platform/data/paradox/TableFiles.h"
#include "tests/support/ScopedLocale.h"

namespace fs = std::filesystem;

namespace paradox::test {
namespace {

class NameCaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!m_turkish.isSet()) {
            GTEST_SKIP() << "The locale " << testsupport::kTurkishLocale
                         << " is not installed (scripts/install-deps.sh --test makes it).";
        }
        // CGC is field 2: its index is Cad_Clientes.X02, renamed as a DOS program writes it.
        testsupport::makeTable(m_dir.path(), "Cad_Clientes", "Cliente:A4:key,CGC:A20,Tipo:A1",
                               {{"0001", "11111111000111", "J"}, {"0002", "22222222000122", ""}},
                               {"--index", "CGC"});
        fs::rename(m_dir.path() / "Cad_Clientes.X02", m_dir.path() / "CAD_CLIENTES.X02");
    }

    std::string inDirectory(const std::string& name) const {
        return m_dir.path().string() + files::kPathSeparator + name;
    }

    // Opens the table, edits its first row and posts a new CGC: the error, "" when none.
    std::string postNewCgc() const {
        auto cursor = openTable(m_dir.path(), "Cad_Clientes");
        const std::string error = engineErrorOf([&] {
            cursor->edit();
            cursor->post({{columnIndex(*cursor, "CGC"), std::string("33333333000133")}});
        });
        cursor->cancel();
        cursor->close();
        return error;
    }

    testsupport::ScopedLocale m_turkish{testsupport::kTurkishLocale};
    TempDir m_dir;
};

// Guards P3: the original engine's lock files count in any case.
TEST_F(NameCaseTest, TheFamilyAndTheLockFilesAreFoundInAnyCase) {
    writeFile(m_dir.path() / "CAD_CLIENTES.LCK", "");
    for (const std::string name : {"Cad_Clientes", "CAD_CLIENTES", "cad_clientes.db"}) {
        SCOPED_TRACE(name);
        const TableFamily family = findFamily(m_dir.path().string(), name);
        EXPECT_EQ(family.tablePath, inDirectory("Cad_Clientes.DB"));
        EXPECT_EQ(family.primaryIndex, inDirectory("Cad_Clientes.PX"));
        EXPECT_EQ(family.secondaryIndexes, std::vector{inDirectory("CAD_CLIENTES.X02")});
        EXPECT_EQ(family.originalEngineLocks, std::vector{inDirectory("CAD_CLIENTES.LCK")});
    }
}

// Guards W3: an index counts whatever the case of its name.
TEST_F(NameCaseTest, AnIndexNamedInUpperCaseKeepsItsFieldFromBeingChanged) {
    const auto before = snapshot(m_dir.path());
    const std::string error = postNewCgc();
    EXPECT_EQ(error.rfind(data::kIndexedFieldChanged, 0), 0u) << error;
    EXPECT_NE(error.find(paradox::texts::indexLine("CAD_CLIENTES.X02")), std::string::npos)
        << error;
    EXPECT_EQ(snapshot(m_dir.path()), before);
}

// Guards P3.
TEST_F(NameCaseTest, ALockFileNamedInUpperCaseKeepsThePassFromWriting) {
    fs::remove(m_dir.path() / "CAD_CLIENTES.X02");  // CGC may then be written, but for the lock
    writeFile(m_dir.path() / "CAD_CLIENTES.LCK", "");
    const auto before = snapshot(m_dir.path());
    const std::string error = postNewCgc();
    EXPECT_EQ(error.rfind(paradox::texts::kOriginalEngineLocks, 0), 0u) << error;
    EXPECT_NE(error.find(paradox::texts::lockFileLine(inDirectory("CAD_CLIENTES.LCK"), "")
                             .substr(0, 21 + inDirectory("CAD_CLIENTES.LCK").size())),
              std::string::npos)
        << error;
    EXPECT_EQ(snapshot(m_dir.path()), before);

    fs::remove(m_dir.path() / "CAD_CLIENTES.LCK");
    EXPECT_EQ(postNewCgc(), "");
}

// A table renamed by case keeps its journal: the journals are the entries named as the table's
// file with "-journal" after it, in any case, and nothing else. Guards J10.
TEST(TableFamilyTest, TheJournalsAreTheTablesNameWithJournalAfterItInAnyCase) {
    TempDir dir;
    testsupport::makeTable(dir.path(), "Cad_Clientes", "Cliente:A4:key,CGC:A20", {{"0001", "1"}});
    fs::rename(dir.path() / "Cad_Clientes.DB", dir.path() / "CAD_CLIENTES.DB");
    fs::rename(dir.path() / "Cad_Clientes.PX", dir.path() / "CAD_CLIENTES.PX");
    std::vector<std::string> journals = {"Cad_Clientes.DB-journal"};
#ifndef _WIN32
    journals.push_back("CAD_CLIENTES.db-JOURNAL");  // a Windows folder cannot hold both names
#endif
    for (const std::string& name : journals) {
        writeFile(dir.path() / name, "");
    }
    for (const char* other : {"Cad_Clientes.DB-journal.bak", "Cad_Clientes-journal",
                              "Cad_Clientes.PX-journal", "Cad_Client.DB-journal"}) {
        writeFile(dir.path() / other, "");
    }
    const std::string directory = dir.path().string();
    std::vector<std::string> expected;
    for (const std::string& name : journals) {
        expected.push_back(directory + files::kPathSeparator + name);
    }
    std::ranges::sort(expected);
    EXPECT_EQ(findFamily(directory, "Cad_Clientes").journals, expected);
}

}  // namespace
}  // namespace paradox::test
