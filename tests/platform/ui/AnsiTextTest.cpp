// The Qt back end's crossing between the program's Windows-1252 texts and Unicode.

#include "platform/ui/qt/AnsiText.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiTextTest, Windows1252BytesBecomeTheirUnicodeCharacters) {
    EXPECT_EQ(ui::fromAnsi("Conex\xE3o"), QString::fromUtf8("Conexão"));
    EXPECT_EQ(ui::fromAnsi("\x80 \x93x\x94"), QString::fromUtf8("€ “x”"));
    EXPECT_EQ(ui::fromAnsi(std::string_view("a\0b", 3)), QString::fromUtf8("a\0b", 3));
}

TEST(AnsiTextTest, UnicodeBecomesWindows1252WithQuestionMarkForWhatItCannotHold) {
    EXPECT_EQ(ui::toAnsi(QString::fromUtf8("Conexão €")), "Conex\xE3o \x80");
    EXPECT_EQ(ui::toAnsi(QString::fromUtf8("日本")), "??");
    // a character outside the basic plane is one replacement, not two
    EXPECT_EQ(ui::toAnsi(QString::fromUtf8("a\U0001F600b")), "a?b");
}

}  // namespace
