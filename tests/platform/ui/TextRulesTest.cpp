// The pure text rules of the window layer, the same for every window back end: the application
// title and the error report's full stop.

#include <gtest/gtest.h>

#include "platform/ui/ApplicationTitle.h"
#include "platform/ui/ErrorText.h"

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

class ApplicationTitleTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ApplicationTitleTest, FileNameWithoutFolderAndExtensionInLowerCaseButTheFirst) {
    EXPECT_EQ(ui::applicationTitle(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationTitleTest,
    ::testing::Values(TextCase{"Tavelin", "Tavelin"}, TextCase{"XyzABC.exe", "Xyzabc"},
                      TextCase{"a.b.c", "a"}, TextCase{"A.B.C", "A"},
                      TextCase{"/usr/bin/TAVELIN", "Tavelin"},
                      TextCase{"/opt/v1.2/Tavelin", "Tavelin"},  // only the file name's dot
                      TextCase{"tAVELIN", "tavelin"},            // first character unchanged
                      TextCase{".hidden", ""}, TextCase{"", ""}, TextCase{"/usr/bin/", ""},
                      TextCase{"Ab-C_D 2", "Ab-c_d 2"},
                      // Windows-1252 capitals: É Ç Ã, and S caron, OE, Z caron, Y diaeresis
                      TextCase{"\xC9SCOLA\xC7\xC3O", "\xC9scola\xE7\xE3o"},
                      TextCase{"X\x8A\x8C\x8E\x9F", "X\x9A\x9C\x9E\xFF"},
                      // the multiplication sign and lower-case letters are left alone
                      TextCase{"X\xD7\xE9\xFF", "X\xD7\xE9\xFF"},
                      TextCase{"\xE9TUDE", "\xE9tude"}));

class ErrorReportTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorReportTextTest, FullStopUnlessEmptyOrLastByteAtMostFullStop) {
    EXPECT_EQ(ui::errorReportText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorReportTextTest,
    ::testing::Values(TextCase{"", ""}, TextCase{"abc", "abc."}, TextCase{"abc.", "abc."},  // 46
                      TextCase{"abc!", "abc!"},                                             // 33
                      TextCase{"abc-", "abc-"},                                             // 45
                      TextCase{"abc/", "abc/."},                                            // 47
                      TextCase{"abc ", "abc "},                                             // 32
                      TextCase{"x\n", "x\n"}, TextCase{"abc)", "abc)"},                     // 41
                      TextCase{"12", "12."},
                      // bytes above 127 compare unsigned
                      TextCase{"\xE3", "\xE3."},
                      TextCase{"Tabela n\xE3o encontrada", "Tabela n\xE3o encontrada."}));

}  // namespace
