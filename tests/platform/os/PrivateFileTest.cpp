// PrivateFile on both systems: what is written is there once closed, an existing entry (a
// link to nothing included) is refused and left alone, and an unfinished file is removed.

#include "platform/os/PrivateFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/ParadoxFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"

namespace {

namespace fs = std::filesystem;

using testsupport::utf8Of;

TEST(PrivateFile, HoldsWhatWasWrittenOnceClosed) {
    const testsupport::TempDir dir;
    // A name outside ASCII, as the program names files (UTF-8), and more than one buffer.
    const fs::path path = dir.path() / fs::path(u8"relat\u00F3rio.csv");
    const std::string big(100'000, 'x');
    os::PrivateFile file(utf8Of(path));
    file.write("primeira;linha\r\n");
    file.write(big);
    file.close();
    EXPECT_EQ(testsupport::readFileBytes(path), "primeira;linha\r\n" + big);
}

TEST(PrivateFile, RefusesAnExistingFileAndLeavesIt) {
    const testsupport::TempDir dir;
    const fs::path path = dir.write("existe.html", "antes");
    try {
        os::PrivateFile file(utf8Of(path));
        FAIL() << "an existing file was opened";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with("N\xE3o foi poss\xEDvel criar o arquivo.\nArquivo: "))
            << message;
        EXPECT_NE(message.find("existe.html"), std::string::npos) << message;
    }
    EXPECT_EQ(testsupport::readFileBytes(path), "antes");
}

TEST(PrivateFile, AnUnfinishedFileIsRemoved) {
    const testsupport::TempDir dir;
    const fs::path path = dir.path() / "parte.csv";
    {
        os::PrivateFile file(utf8Of(path));
        file.write("metade");
    }
    EXPECT_FALSE(fs::exists(path));
}

#ifndef _WIN32
TEST(PrivateFile, ALinkToNothingIsRefusedAndNothingIsCreatedBehindIt) {
    const testsupport::TempDir dir;
    const fs::path target = dir.path() / "alvo";
    const fs::path link = dir.path() / "relatorio.html";
    fs::create_symlink(target, link);
    EXPECT_THROW(os::PrivateFile(utf8Of(link)), std::runtime_error);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(link));
}
#endif

}  // namespace
