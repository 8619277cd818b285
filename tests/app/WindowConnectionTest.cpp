// The window when its creation handler fails: one error box, the window still appears, and the
// button goes on working with the configuration the failure left.

#include <filesystem>

#include "app/UTavelin.h"
#include "platform/data/EngineConfiguration.h"
#include "tests/app/WindowTestSupport.h"

namespace {

using apptest::EngineConfigurationScope;
using apptest::errorBox;
using apptest::messageBox;

const std::vector<std::string> kStoredParams{"PATH=C:\\Brivanto\\Sistemas\\Telvar\\Dados",
                                             "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"};

using WindowConnectionTest = apptest::WindowTest;

TEST_F(WindowConnectionTest, AMissingDirectoryIsReportedOnceAndAgainByEachPress) {
    const std::filesystem::path missing = dir() / "Dados";
    writeStandardSettings(missing);
    const std::string engineError = "Directory not found.\nDirectory: " + missing.string() + ".";

    createWindow();

    EXPECT_EQ(dialogTexts(), std::vector<QString>{errorBox(engineError)});
    EXPECT_TRUE(FTavelin->isVisible());
    EXPECT_EQ(FTavelin->Database1.params(),
              (std::vector<std::string>{"PATH=" + missing.string(), "DEFAULT DRIVER=PARADOX",
                                        "ENABLE BCD=FALSE"}));
    EXPECT_FALSE(FTavelin->Database1.connected());

    press();
    press();

    EXPECT_EQ(dialogTexts(), std::vector<QString>(3, errorBox(engineError)))
        << "the same error each time, and no completion message";
    expectDialogsCaptionedOverTheDefaultCursor();
    EXPECT_EQ(ui::screen().cursor(), ui::crArrow);
    EXPECT_FALSE(FTavelin->Database1.connected());
    EXPECT_FALSE(std::filesystem::exists(missing)) << "nothing is created";
}

TEST_F(WindowConnectionTest, TheDirectoryMadeAfterAFailedStartIsUsedByTheNextPress) {
    const std::filesystem::path later = dir() / "Dados";
    writeStandardSettings(later);
    createWindow();
    ASSERT_EQ(dialogTexts().size(), 1u);

    std::filesystem::create_directory(later);
    testsupport::makeTable(later, "Cad_Clientes", apptest::kRegisterFields,
                           {{"0001", "39053344705", "", "A"}});
    press();

    EXPECT_EQ(dialogTexts().back(), messageBox(apptest::kCompletion));
    EXPECT_EQ(testsupport::dumpTable(later / "Cad_Clientes.DB").rows,
              (std::vector<testsupport::Row>{{"0001", "390.533.447-05", "F", "A"}}));
}

TEST_F(WindowConnectionTest, ABadStoredPasswordStopsBeforeTheDatabaseIsTouched) {
    // The stored directory C:\Brivanto\Sistemas\Telvar\Dados, on a drive of this test.
    data::EngineConfiguration engine = data::EngineConfiguration::builtIn();
    engine.drives['C'] = (dir() / "c").string();
    const EngineConfigurationScope engineScope(engine);
    const std::filesystem::path stored = dir() / "c" / "Brivanto" / "Sistemas" / "Telvar" / "Dados";
    std::filesystem::create_directories(stored);
    testsupport::makeTable(stored, "Cad_Clientes", apptest::kRegisterFields,
                           {{"0001", "16727230000197", "", "A"}});
    std::filesystem::create_directory(dir() / "elsewhere");
    writeSettings(
        {"Tipo=Standard", "Caminho=" + (dir() / "elsewhere").string(), "SenhaCriptografada=vazio"});

    createWindow();

    EXPECT_EQ(dialogTexts(), std::vector<QString>{errorBox("'vaz' is not a valid integer value.")});
    EXPECT_TRUE(FTavelin->isVisible());
    EXPECT_EQ(FTavelin->Database1.driverName(), "STANDARD");
    EXPECT_EQ(FTavelin->Database1.aliasName(), "");
    EXPECT_EQ(FTavelin->Database1.params(), kStoredParams);
    EXPECT_FALSE(FTavelin->Database1.connected());

    press();

    EXPECT_EQ(dialogTexts().back(), messageBox(apptest::kCompletion))
        << "the press connected through the stored driver and directory";
    EXPECT_EQ(testsupport::dumpTable(stored / "Cad_Clientes.DB").rows,
              (std::vector<testsupport::Row>{{"0001", "16.727.230/0001-97", "J", "A"}}));
    expectDialogsCaptionedOverTheDefaultCursor();
}

TEST_F(WindowConnectionTest, ADirectoryWithoutTheRegisterIsNamedInTheErrorBox) {
    // Another table's family, but no Cad_Clientes.
    testsupport::makeTable(dir(), "CUSTOMER", "CustNo:A4:key,Name:A30,City:A20",
                           {{"1221", "Kauai Dive Shoppe", "Kapaa Kauai"}});
    writeStandardSettings(dir());
    createWindow();
    ASSERT_TRUE(dialogTexts().empty());
    const std::string customerBefore = apptest::snapshot(dir() / "CUSTOMER.DB");

    press();

    EXPECT_EQ(dialogTexts(),
              std::vector<QString>{errorBox("Table does not exist.\nTable: Cad_Clientes\n"
                                            "Directory: " +
                                            dir().string() + ".")});
    EXPECT_EQ(ui::screen().cursor(), ui::crArrow);
    EXPECT_EQ(apptest::snapshot(dir() / "CUSTOMER.DB"), customerBefore);
    EXPECT_FALSE(std::filesystem::exists(registerFile()));
}

}  // namespace
