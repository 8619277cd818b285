// The driver's parameters, its directory and its table lookup.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/data/Errors.h"
#include "platform/data/files/FileTexts.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "tests/platform/data/paradox/TableFiles.h"
#include "tests/support/ScopedLocale.h"

namespace fs = std::filesystem;

namespace paradox::test {
namespace {

TEST(ParadoxDriverTest, NameAndDefaultParameters) {
    const auto driver = makeDriver();
    EXPECT_EQ(driver->name(), "STANDARD");
    const data::ParamList params = driver->defaultParams();
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].name, "PATH");
    EXPECT_EQ(params[0].value, "");
    EXPECT_EQ(params[1].name, "DEFAULT DRIVER");
    EXPECT_EQ(params[1].value, "PARADOX");
    EXPECT_EQ(params[2].name, "ENABLE BCD");
    EXPECT_EQ(params[2].value, "FALSE");
}

// The separator between a directory and a name, as this system writes it.
const std::string kSeparator(1, char(fs::path::preferred_separator));

// `path` with this system's separator in place of '/'.
std::string native(std::string path) {
    std::replace(path.begin(), path.end(), '/', kSeparator[0]);
    return path;
}

TEST(ParadoxDriverTest, PathSeparatorsBecomeTheSystems) {
    EXPECT_EQ(directoryFromPathParam("C:\\Sistemas\\Dados"), native("C:/Sistemas/Dados"));
    EXPECT_EQ(directoryFromPathParam("/srv/dados/"), native("/srv/dados"));
    EXPECT_EQ(directoryFromPathParam("/"), native("/"));
    EXPECT_EQ(directoryFromPathParam(""), fs::current_path().string());
}

TEST(ParadoxDriverTest, MissingDirectoryIsAnErrorWithThePathAsGiven) {
    TempDir dir;
    const std::string path = (dir.path() / "Dados").string() + "\\Clientes";
    const std::string error = engineErrorOf([&] { makeDriver()->connect({{"PATH", path}}, ""); });
    // The wording itself, once: what is wrong, where, and what to do.
    EXPECT_EQ(error, "Diret\xF3rio n\xE3o encontrado.\nDiret\xF3rio: " + path +
                         "\nConfira o caminho do banco de dados no arquivo de configura\xE7\xE3o, "
                         "ou crie o diret\xF3rio ou conecte a unidade de rede que o cont\xE9m.");
}

TEST(ParadoxDriverTest, BackslashedPathReachesTheDirectory) {
    TempDir dir;
    fs::create_directory(dir.path() / "Dados");
    const std::string path = dir.path().string() + "\\Dados\\";
    EXPECT_NO_THROW(makeDriver()->connect({{"PATH", path}}, ""));
}

// The site names its folder in Windows-1252 ("A\xE7\xE3o" is "Ação"); this machine names it in
// UTF-8; messages are the program's text again, so the folder reads as the site wrote it.
TEST(ParadoxDriverTest, ANonAsciiFolderIsNamedInMessagesAsTheSiteWroteIt) {
    TempDir dir;
    const fs::path folder = dir.path() / fs::path(u8"A\u00E7\u00E3o");
    fs::create_directory(folder);
    const std::string sitePath = dir.path().string() + kSeparator + "A\xE7\xE3o";
    auto connection = makeDriver()->connect({{"PATH", sitePath}}, "");
    const std::string missing = engineErrorOf([&] { connection->openTable("Cad_Clientes"); });
    EXPECT_EQ(missing, std::string(data::kTableDoesNotExist) + "\n" +
                           data::tableLine("Cad_Clientes") + "\n" +
                           files::texts::directoryLine(sitePath));

    std::ofstream(folder / "CAD_CLIENTES.DB") << "not a table";
    const std::string damaged = engineErrorOf([&] { connection->openTable("Cad_Clientes"); });
    EXPECT_NE(damaged.find(files::texts::fileLine(sitePath + kSeparator + "CAD_CLIENTES.DB")),
              std::string::npos)
        << damaged;
}

TEST(ParadoxDriverTest, OtherDefaultDriverIsRefused) {
    TempDir dir;
    const std::string error = engineErrorOf([&] {
        makeDriver()->connect({{"PATH", dir.path().string()}, {"DEFAULT DRIVER", "DBASE"}}, "");
    });
    EXPECT_NE(error.find("DEFAULT DRIVER: DBASE"), std::string::npos) << error;
    EXPECT_NO_THROW(
        makeDriver()->connect({{"PATH", dir.path().string()}, {"default driver", "paradox"}}, ""));
}

class TableLookupTest : public ::testing::Test {
  protected:
    TempDir m_dir;
};

TEST_F(TableLookupTest, MissingTableNamesTableAndDirectory) {
    const std::string error = engineErrorOf([&] { openTable(m_dir.path(), "Cad_Clientes"); });
    EXPECT_EQ(error, std::string(data::kTableDoesNotExist) + "\n" +
                         data::tableLine("Cad_Clientes") + "\n" +
                         files::texts::directoryLine(m_dir.path().string()));
}

// The register's files as a DOS installation may have left them: every name in its own case.
TEST_F(TableLookupTest, TableAndFamilyAreFoundWithoutRegardToCase) {
    makeCustomer(m_dir.path());
    fs::rename(m_dir.path() / "CUSTOMER.DB", m_dir.path() / "CAD_CLIENTES.DB");
    fs::rename(m_dir.path() / "CUSTOMER.PX", m_dir.path() / "cad_clientes.Px");
    for (const std::string name : {"Cad_Clientes", "cad_clientes", "CAD_CLIENTES.db"}) {
        SCOPED_TRACE(name);
        auto cursor = openTable(m_dir.path(), name);
        EXPECT_EQ(cursor->recordCount(), 12);
        cursor->edit();
        const std::string error = engineErrorOf([&] { cursor->post({{0, std::string("0001")}}); });
        EXPECT_NE(error.find(paradox::texts::indexLine("cad_clientes.Px")), std::string::npos)
            << error;
    }
}

TEST_F(TableLookupTest, FilesThatDifferOnlyInCaseAreAmbiguous) {
    makeStore(m_dir.path());
    fs::copy_file(m_dir.path() / "STORE.DB", m_dir.path() / "store.db");
    const std::string error = engineErrorOf([&] { openTable(m_dir.path(), "Store"); });
    EXPECT_EQ(error.rfind(paradox::texts::kSeveralFilesByCase, 0), 0u) << error;
    EXPECT_NE(error.find("store.db"), std::string::npos) << error;
}

// The system answers in the user's language and the locale's encoding (UTF-8); the message is
// the program's text, so the reason reads in Windows-1252 as the system wrote it.
TEST_F(TableLookupTest, TheSystemsReasonReachesTheMessageInTheProgramsText) {
    fs::create_directory(m_dir.path() / "Cad_Clientes.DB");
    const testsupport::ScopedLocale portuguese(testsupport::kPortugueseLocale);
    if (!portuguese.isSet()) {
        GTEST_SKIP() << "The locale " << testsupport::kPortugueseLocale
                     << " is not installed (scripts/install-deps.sh --test makes it).";
    }
    const std::string error = engineErrorOf([&] { openTable(m_dir.path(), "Cad_Clientes"); });
    EXPECT_NE(error.find("Motivo: \xC9 um diret\xF3rio"), std::string::npos) << error;
}

TEST_F(TableLookupTest, NameThatIsAPathIsNotATable) {
    fs::create_directory(m_dir.path() / "sub");
    makeStore(m_dir.path() / "sub");
    EXPECT_NE(
        engineErrorOf([&] { openTable(m_dir.path(), "sub/STORE"); }).find(data::kTableDoesNotExist),
        std::string::npos);
}

}  // namespace
}  // namespace paradox::test

namespace paradox::test {
namespace {

// A database opened read-only, for a program that only reads: a stopped step's journal is
// neither undone nor refused but reported, and not a byte of the directory changes. Guards J12.
TEST(ParadoxReadOnlyOpenTest, ReadsBesideAStoppedStepReportsItAndWritesNothing) {
    TempDir dir;
    makeCustomer(dir.path());
    const auto openReadOnly = [&] {
        return openTable(dir.path(), "CUSTOMER", {}, data::OpenMode::ReadOnly);
    };
    {
        const auto table = openReadOnly();
        EXPECT_TRUE(table->isReadOnly()) << "whatever the file system allows";
        EXPECT_FALSE(table->holdsUnfinishedChange());
        table->close();
    }
    EXPECT_FALSE(fs::exists(dir.path() / "CUSTOMER.DB-journal"));

    writeFile(dir.path() / "CUSTOMER.DB-journal", "TAVJRNL1" + std::string(56, '\x05'));
    const auto before = snapshot(dir.path());
    const auto table = openReadOnly();
    EXPECT_TRUE(table->holdsUnfinishedChange());
    EXPECT_EQ(table->value(0), "1015");
    EXPECT_EQ(engineErrorOf([&] { table->edit(); }).rfind(data::kTableReadOnly, 0), 0U);
    table->close();
    EXPECT_EQ(snapshot(dir.path()), before);
}

}  // namespace
}  // namespace paradox::test
