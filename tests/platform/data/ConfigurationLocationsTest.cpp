// Where the engine finds its configuration file on each system: the override first, then the
// system's places in order, the first existing file winning.

#include "platform/data/ConfigurationLocations.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>

#include "platform/data/EngineConfiguration.h"
#include "platform/profile/TIniFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnvironment;
using testsupport::TempDir;

// The variable naming the user's own configuration folder, the file's place under it, and the
// system's place after it.
#if defined(_WIN32)
constexpr const char* kUserFolderVariable = "APPDATA";
constexpr const char* kUserFile = "\\Tavelin\\engine.ini";

std::string besideTheProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string program(path);
    return program.substr(0, program.find_last_of('\\') + 1) + "engine.ini";
}
#else
constexpr const char* kUserFolderVariable = "XDG_CONFIG_HOME";
constexpr const char* kUserFile = "/tavelin/engine.ini";

std::string besideTheProgram() {
    return "/etc/tavelin/engine.ini";
}
#endif

class ConfigurationLocationsTest : public testing::Test {
  protected:
    void writeUserFile() {
        fs::create_directories(fs::path(userFile).parent_path());
        std::ofstream(userFile) << "[Alias Dados]\nDRIVER=INTRBASE\n";
    }

    TempDir userFolder;
    ScopedEnvironment noOverride{"TAVELIN_ENGINE_CONFIG", std::nullopt};
    ScopedEnvironment user{kUserFolderVariable, userFolder.path().string()};
    std::string userFile = userFolder.path().string() + kUserFile;
};

TEST_F(ConfigurationLocationsTest, TheUsersOwnFileComesFirstThenTheSystemsPlace) {
    EXPECT_EQ(data::configurationCandidates(),
              (std::vector<std::string>{userFile, besideTheProgram()}));
}

TEST_F(ConfigurationLocationsTest, TheFirstExistingFileIsTakenAndAFolderIsNot) {
    fs::create_directories(userFile);  // a folder of the file's name
    EXPECT_FALSE(data::isExistingFile(userFile));
    EXPECT_NE(data::EngineConfiguration::locate(), userFile);

    fs::remove(userFile);
    writeUserFile();
    EXPECT_TRUE(data::isExistingFile(userFile));
    EXPECT_EQ(data::EngineConfiguration::locate(), userFile);
}

#if defined(_WIN32)
// A user folder as Windows names it, with a letter Windows-1252 cannot spell, deeper than
// MAX_PATH: the file there is found and read.
TEST_F(ConfigurationLocationsTest, AUserFolderOfAnyNameAndLengthIsFoundAndRead) {
    fs::path folder = userFolder.path() / fs::path(u8"Usu\u00E1rio \u03A9");
    while (folder.wstring().size() <= MAX_PATH + 20) {
        folder /= std::string(40, 'u');
    }
    fs::create_directories(folder / "Tavelin");
    std::ofstream(folder / "Tavelin" / "engine.ini", std::ios::binary)
        << "[Alias Dados]\r\nDRIVER=INTRBASE\r\n";
    const std::string utf8Folder = testsupport::utf8Of(folder);
    const ScopedEnvironment deepUser{kUserFolderVariable, utf8Folder};

    const std::string file = utf8Folder + kUserFile;
    EXPECT_EQ(data::configurationCandidates().front(), file);
    EXPECT_EQ(data::EngineConfiguration::locate(), file);
    EXPECT_EQ(profile::TIniFile(file).ReadString("Alias Dados", "DRIVER", ""), "INTRBASE");
}
#endif

TEST_F(ConfigurationLocationsTest, TheOverrideWinsOverEveryPlace) {
    writeUserFile();
    const ScopedEnvironment override("TAVELIN_ENGINE_CONFIG", "special.ini");
    EXPECT_EQ(data::EngineConfiguration::locate(), "special.ini");
}

}  // namespace
