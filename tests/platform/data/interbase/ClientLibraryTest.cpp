// The Firebird client library, loaded at run time: a library that is missing or is not the
// Firebird client is a clear engine error naming the file and what to install, and the driver
// reports it on connecting.

#include "platform/data/interbase/ClientLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/data/Errors.h"
#include "platform/data/interbase/InterbaseDriver.h"

namespace {

// A library every system of its kind has, and which is not the Firebird client.
#if defined(_WIN32)
constexpr const char* kOtherLibrary = "kernel32.dll";
#else
constexpr const char* kOtherLibrary = "libc.so.6";
#endif

// How the error's first line begins for the library `fileName`.
std::string leadingLine(const std::string& fileName) {
    std::string line = "Cannot load the Firebird client library ";
    line += fileName;
    line += ": ";
    return line;
}

std::string loadError(const std::string& fileName) {
    try {
        interbase::loadClientLibrary(fileName);
    } catch (const data::EngineError& error) {
        return error.what();
    }
    return "<loaded>";
}

TEST(ClientLibrary, AMissingLibraryIsAnEngineErrorNamingTheFileAndWhatToInstall) {
    const std::string message = loadError("tavelin-absent-fbclient");
    EXPECT_TRUE(message.starts_with(leadingLine("tavelin-absent-fbclient"))) << message;
    EXPECT_NE(message.find("\nInstall the "), std::string::npos) << message;
}

TEST(ClientLibrary, ALibraryWithoutTheEntryPointsIsRefused) {
    const std::string message = loadError(kOtherLibrary);
    EXPECT_TRUE(message.starts_with(leadingLine(kOtherLibrary) +
                                    "it has no entry point fb_get_master_interface\n"))
        << message;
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

}  // namespace
