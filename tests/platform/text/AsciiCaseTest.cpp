#include "platform/text/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScopedLocale.h"

namespace {

struct FoldCase {
    std::string text;
    std::string upper;
    std::string lower;
};

// Only ASCII letters change; UTF-8 and Windows-1252 letters ("ç", "ã", "ı") are kept.
const FoldCase kFolds[] = {
    {"", "", ""},
    {"Cad_Clientes.X02", "CAD_CLIENTES.X02", "cad_clientes.x02"},
    {"Brivanto.ini", "BRIVANTO.INI", "brivanto.ini"},
    {"A\xC3\xA7\xC3\xA3o", "A\xC3\xA7\xC3\xA3O", "a\xC3\xA7\xC3\xA3o"},  // UTF-8 "Ação"
    {"A\xE7\xE3o", "A\xE7\xE3O", "a\xE7\xE3o"},                          // Windows-1252 "Ação"
    {"\xC4\xB1i@[`{", "\xC4\xB1I@[`{", "\xC4\xB1i@[`{"},  // dotless i, and the neighbours of A-Z
};

void expectFolds() {
    for (const FoldCase& fold : kFolds) {
        SCOPED_TRACE(fold.text);
        EXPECT_EQ(text::asciiUpper(fold.text), fold.upper);
        EXPECT_EQ(text::asciiLower(fold.text), fold.lower);
        EXPECT_TRUE(text::equalsIgnoringAsciiCase(fold.text, fold.upper));
        EXPECT_TRUE(text::equalsIgnoringAsciiCase(fold.lower, fold.text));
    }
    EXPECT_FALSE(text::equalsIgnoringAsciiCase("Cad_Clientes", "Cad_Client"));
    EXPECT_FALSE(text::equalsIgnoringAsciiCase("A\xE7\xE3o", "A\xC7\xC3O"));  // not ASCII
    EXPECT_FALSE(text::equalsIgnoringAsciiCase("@", "`"));
    EXPECT_TRUE(text::isAsciiLetter('c'));
    EXPECT_TRUE(text::isAsciiLetter('Z'));
    EXPECT_FALSE(text::isAsciiLetter('\xE7'));
    EXPECT_FALSE(text::isAsciiLetter('1'));
}

TEST(AsciiCase, FoldsAsciiLettersOnly) {
    expectFolds();
}

// Under a Turkish locale the C library's toupper('i') is not 'I': these never follow it.
TEST(AsciiCase, IsTheSameUnderATurkishLocale) {
    const testsupport::ScopedLocale turkish(testsupport::kTurkishLocale);
    if (!turkish.isSet()) {
        GTEST_SKIP() << "The locale " << testsupport::kTurkishLocale
                     << " is not installed (scripts/install-deps.sh --test makes it).";
    }
    expectFolds();
}

}  // namespace
