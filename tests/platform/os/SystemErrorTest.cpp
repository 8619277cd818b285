// The system's error text in the program's text (Windows-1252), whatever the user's language.

#include "platform/os/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/ScopedLocale.h"

namespace os {
namespace {

TEST(SystemErrorTest, TheReasonFollowsTheContextOnItsOwnLine) {
    const testsupport::ScopedLocale plain("C");
    EXPECT_EQ(systemError("N\xE3o foi poss\xEDvel ler.", EISDIR),
              "N\xE3o foi poss\xEDvel ler.\nMotivo: Is a directory");
}

// The user's locale translates the text and encodes it in UTF-8; the message holds its letters
// as Windows-1252 bytes, and a character Windows-1252 has not as '?'.
TEST(SystemErrorTest, ATranslatedReasonIsTheProgramsText) {
    const testsupport::ScopedLocale portuguese(testsupport::kPortugueseLocale);
    if (!portuguese.isSet()) {
        GTEST_SKIP() << "The locale " << testsupport::kPortugueseLocale
                     << " is not installed (scripts/install-deps.sh --test makes it).";
    }
    EXPECT_EQ(systemErrorText(EISDIR), "\xC9 um diret\xF3rio");
    EXPECT_EQ(localeTextToCp1252("a\xE2\x86\x92"
                                 "b \xC3\xA7"),
              "a?b \xE7");
}

TEST(SystemErrorTest, ACodeWithoutTextIsNamedByItsNumber) {
    const testsupport::ScopedLocale plain("C");
    const std::string text = systemErrorText(123456);
    EXPECT_NE(text.find("123456"), std::string::npos) << text;
}

}  // namespace
}  // namespace os
