// The application-wide cursor on Qt, beyond what both back ends share (../CursorTest.cpp): the
// settings are one override cursor on Qt's stack, none for the default, and a setting changed
// while a dialog is open takes effect when it closes.

#include "tests/platform/ui/UiTestSupport.h"

namespace {

using uitest::UiTest;

using OverrideCursorTest = UiTest;

TEST_F(OverrideCursorTest, TheDefaultSettingIsNoOverride) {
    EXPECT_EQ(overrideShape(), std::nullopt);
    ui::screen().setCursor(ui::crArrow);
    ui::screen().setCursor(ui::crDefault);
    EXPECT_EQ(overrideShape(), std::nullopt);  // nothing left on Qt's stack
}

TEST_F(OverrideCursorTest, RepeatedSettingsStackNothing) {
    for (int i = 0; i < 3; ++i) {
        ui::screen().setCursor(ui::crHourGlass);
        ui::screen().setCursor(ui::crArrow);
    }
    ui::screen().setCursor(ui::crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(OverrideCursorTest, SettingChangedUnderADialogTakesEffectWhenItCloses) {
    ui::screen().setCursor(ui::crHourGlass);
    {
        const ui::DefaultCursorScope dialogOpen(ui::screen());
        ui::screen().setCursor(ui::crArrow);
        EXPECT_EQ(overrideShape(), std::nullopt);
    }
    EXPECT_EQ(overrideShape(), Qt::ArrowCursor);
}

TEST_F(OverrideCursorTest, AScreenTakesItsOverrideAlongWhenItGoes) {
    ui::screen().setCursor(ui::crHourGlass);
    {
        ui::TScreen another;
        another.setCursor(ui::crArrow);
    }
    EXPECT_EQ(overrideShape(), Qt::WaitCursor);
}

}  // namespace
