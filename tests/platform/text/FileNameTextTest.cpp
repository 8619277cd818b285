#include "platform/text/FileNameText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    std::string fileName;  // as the file system gives it
    std::string text;      // Windows-1252
};

class FileNameToCp1252 : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameToCp1252, GivesTheNameAsTheProgramsText) {
    EXPECT_EQ(text::fileNameToCp1252(GetParam().fileName), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameToCp1252,
    testing::Values(NameCase{"", ""},
                    NameCase{"/srv/dados/CAD_CLIENTES.DB", "/srv/dados/CAD_CLIENTES.DB"},
                    NameCase{"/srv/A\xC3\xA7\xC3\xA3o", "/srv/A\xE7\xE3o"},  // "Ação"
                    NameCase{"/srv/\xE2\x82\xAC", "/srv/\x80"},              // euro sign
                    NameCase{"/srv/\xE6\x97\xA5", "/srv/?"},                 // not in 1252
                    NameCase{"/srv/\xF0\x9F\x98\x80", "/srv/?"},             // beyond the BMP
                    NameCase{"/srv/A\xE7\xE3o", "/srv/A\xE7\xE3o"},          // not UTF-8: kept
                    NameCase{"/srv/\xC3", "/srv/\xC3"}));                    // cut short: kept

}  // namespace
