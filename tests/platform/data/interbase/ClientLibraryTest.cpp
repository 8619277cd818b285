// The Firebird client library, loaded at run time: a library that is missing or is not the
// Firebird client is a clear engine error naming the file and what to install, and the driver
// reports it on connecting. "CLIENT LIBRARY" names the file by its full path; without it,
// Windows looks in the program's folder, the Firebird default instance's folder and the system
// folder, never in the working directory.

#include "platform/data/interbase/ClientLibrary.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <string>

#include "platform/data/Errors.h"
#include "platform/data/interbase/InterbaseDriver.h"
#include "platform/data/interbase/InterbaseTexts.h"
#include "platform/text/Utf16.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"
#include "tests/support/WindowsSystemFolder.h"

namespace {

namespace fs = std::filesystem;

// The full path of a library every system of its kind has, and which is not the Firebird
// client.
std::string otherLibrary() {
#if defined(_WIN32)
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, length) + "\\kernel32.dll";
#else
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&dlopen), &info), 0);
    return info.dli_fname;
#endif
}

// How the error's first line begins for the library `fileName`.
std::string leadingLine(const std::string& fileName) {
    return interbase::texts::cannotLoadClient(fileName, "");
}

std::string loadError(const std::string& setting) {
    try {
        interbase::loadClientLibrary(setting);
    } catch (const data::EngineError& error) {
        return error.what();
    }
    return "<loaded>";
}

TEST(ClientLibrary, AMissingLibraryIsAnEngineErrorNamingTheFileAndWhatToInstall) {
    testsupport::TempDir dir;
    const std::string absent = (dir / "tavelin-absent-fbclient").string();
    const std::string message = loadError(absent);
    EXPECT_TRUE(message.starts_with(leadingLine(absent))) << message;
    EXPECT_NE(message.find("\nInstale "), std::string::npos) << message;
}

TEST(ClientLibrary, ALibraryWithoutTheEntryPointsIsRefused) {
    const std::string other = otherLibrary();
    const std::string message = loadError(other);
    EXPECT_TRUE(message.starts_with(
        leadingLine(other) + interbase::texts::noEntryPoint("fb_get_master_interface") + "\n"))
        << message;
}

// Refused on loading, and by the driver on connecting whether or not a client is loaded.
TEST(ClientLibrary, TheSettingMustBeAFullPath) {
    const auto driver = interbase::makeDriver();
    for (const std::string setting : {"fbclient.dll", "libfbclient.so.2", "lib/fbclient.dll"}) {
        const std::string refusal = data::invalidParameterLine("CLIENT LIBRARY", setting) + "\n" +
                                    interbase::texts::kExpectedFullPath;
        EXPECT_EQ(loadError(setting), refusal);
        const data::ParamList params{{"SERVER NAME", "localhost:/nowhere.fdb"},
                                     {"USER NAME", "SYSDBA"},
                                     {"CLIENT LIBRARY", setting}};
        try {
            driver->connect(params, "segredo");
            ADD_FAILURE() << "connected with CLIENT LIBRARY = " << setting;
        } catch (const data::EngineError& error) {
            EXPECT_EQ(std::string(error.what()), refusal);
        }
    }
}

// Whichever the machine has: the client, which then gives the master interface, or none, and
// then connecting is refused with the library's error before anything reaches a server.
TEST(ClientLibrary, TheDriverConnectsThroughTheClientOrNamesTheMissingLibrary) {
    std::string missing;
    try {
        EXPECT_NE(interbase::clientLibrary().getMasterInterface(), nullptr);
        return;
    } catch (const data::EngineError& error) {
        missing = error.what();
    }
    EXPECT_TRUE(missing.starts_with(leadingLine(interbase::kClientLibraryFile))) << missing;

    const auto driver = interbase::makeDriver();
    const data::ParamList params{{"SERVER NAME", "localhost:/nowhere.fdb"},
                                 {"USER NAME", "SYSDBA"}};
    try {
        driver->connect(params, "segredo");
        FAIL() << "connected without the client library";
    } catch (const data::EngineError& error) {
        EXPECT_EQ(std::string(error.what()), missing);
    }
}

#if defined(_WIN32)
constexpr const char* kInstancesKey = "SOFTWARE\\Firebird Project\\Firebird Server\\Instances";

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/"));
}

std::string programFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return folderOf(std::string(path, length));
}

std::string systemFolder() {
    return testsupport::systemFolderOfThisEdition();
}

using testsupport::utf8Of;

// The file the library of `library` was loaded from (UTF-8, without an extended-length prefix);
// unloads it (its folder is then removed).
std::string loadedFrom(const interbase::ClientLibrary& library) {
    HMODULE module = nullptr;
    EXPECT_TRUE(GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<const char*>(library.getMasterInterface), &module));
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    FreeLibrary(module);
    if (path.starts_with(L"\\\\?\\")) {
        path.erase(0, 4);
    }
    return utf8Of(fs::path(path));
}

// Case-insensitive and with either slash, as Windows compares paths.
std::string comparable(std::string path) {
    for (char& c : path) {
        c = c == '/' ? '\\' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return path;
}

// The Firebird default instance recorded in the registry for the life of the object, as the
// Firebird installer records it (the folder with a trailing backslash), for this process only:
// HKEY_LOCAL_MACHINE is mapped to a private key meanwhile (RegOverridePredefKey), so that the
// other test programs running beside this one never find the stand-in client through it.
class DefaultInstance {
  public:
    // `folder` in UTF-8, recorded in the registry's wide text.
    explicit DefaultInstance(const std::string& folder) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kPrivateMachineKey, 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &m_machine, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine), ERROR_SUCCESS);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstancesKey, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string value = text::utf8ToUtf16(folder + "\\");
        EXPECT_EQ(RegSetValueExW(key, L"DefaultInstance", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ~DefaultInstance() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegCloseKey(m_machine);
        RegDeleteTreeA(HKEY_CURRENT_USER, kPrivateMachineKey);
    }
    DefaultInstance(const DefaultInstance&) = delete;
    DefaultInstance& operator=(const DefaultInstance&) = delete;

  private:
    static constexpr const char* kPrivateMachineKey = "Software\\Tavelin tests\\Local machine";
    HKEY m_machine = nullptr;
};

// A folder holding a copy of the stand-in client as fbclient.dll.
struct ClientFolder {
    testsupport::TempDir dir;
    ClientFolder() { fs::copy_file(TAVELIN_TEST_FBCLIENT, dir / "fbclient.dll"); }
    std::string library() const { return (dir / "fbclient.dll").string(); }
};

TEST(ClientLibrary, AClientInTheWorkingDirectoryIsNeverLoaded) {
    ASSERT_EQ(GetModuleHandleA("fbclient.dll"), nullptr);
    const ClientFolder planted;
    const testsupport::WorkingDirectory inside(planted.dir.path());

    const std::string message = loadError("");
    EXPECT_TRUE(
        message.starts_with(leadingLine("fbclient.dll") +
                            interbase::texts::notFoundIn(programFolder() + "\\fbclient.dll, " +
                                                         systemFolder() + "\\fbclient.dll") +
                            interbase::texts::kNoDefaultInstance + "\n"))
        << message;
    EXPECT_EQ(comparable(message).find(comparable(planted.dir.path().string())), std::string::npos)
        << message;
    EXPECT_EQ(GetModuleHandleA("fbclient.dll"), nullptr);
}

TEST(ClientLibrary, TheFirebirdDefaultInstanceInTheRegistryIsSearched) {
    const ClientFolder installed;
    const DefaultInstance instance(installed.dir.path().string());
    const ClientFolder planted;
    const testsupport::WorkingDirectory inside(planted.dir.path());

    EXPECT_EQ(comparable(loadedFrom(interbase::loadClientLibrary(""))),
              comparable(installed.library()));
}

// The installer's folder with a letter Windows-1252 cannot spell, deeper than MAX_PATH: found
// through the registry and loaded from there.
TEST(ClientLibrary, ADefaultInstanceFolderOfAnyNameAndLengthIsSearched) {
    const testsupport::TempDir root;
    fs::path folder = root.path() / fs::path(u8"Firebird \u03A9");
    while (folder.wstring().size() <= MAX_PATH + 20) {
        folder /= std::string(40, 'f');
    }
    fs::create_directories(folder);
    fs::copy_file(TAVELIN_TEST_FBCLIENT, folder / "fbclient.dll");
    const DefaultInstance instance(utf8Of(folder));

    EXPECT_EQ(comparable(loadedFrom(interbase::loadClientLibrary(""))),
              comparable(utf8Of(folder / "fbclient.dll")));
}

TEST(ClientLibrary, AnEmptyDefaultInstanceFolderIsNamedAmongThePlacesLookedAt) {
    const testsupport::TempDir empty;
    const DefaultInstance instance(empty.path().string());
    const std::string message = loadError("");
    EXPECT_TRUE(message.starts_with(
        leadingLine("fbclient.dll") +
        interbase::texts::notFoundIn(programFolder() + "\\fbclient.dll, " + empty.path().string() +
                                     "\\fbclient.dll, " + systemFolder() + "\\fbclient.dll") +
        "\n"))
        << message;
}

// A file under the client's name that gives no master interface (the stand-in, as an older
// client or another program's DLL would) is refused by the driver with the file's name, not
// used.
TEST(ClientLibrary, AClientWithoutAMasterInterfaceIsRefusedByTheDriver) {
    const ClientFolder chosen;
    const auto driver = interbase::makeDriver();
    const data::ParamList params{{"SERVER NAME", "localhost:/nowhere.fdb"},
                                 {"USER NAME", "SYSDBA"},
                                 {"CLIENT LIBRARY", chosen.library()}};
    try {
        driver->connect(params, "segredo");
        FAIL() << "connected through a client without a master interface";
    } catch (const data::EngineError& error) {
        EXPECT_TRUE(std::string(error.what())
                        .starts_with(leadingLine(chosen.library()) +
                                     interbase::texts::kNotFirebird3 + "\n"))
            << error.what();
    }
}

TEST(ClientLibrary, TheSettingNamesTheOneFileLoaded) {
    const ClientFolder chosen;
    EXPECT_EQ(comparable(loadedFrom(interbase::loadClientLibrary(chosen.library()))),
              comparable(chosen.library()));
}
#endif

}  // namespace
