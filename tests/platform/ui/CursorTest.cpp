// The application-wide cursor, one body for both back ends (LiveWindowSystem.h): the settings
// show the system's wait and arrow cursors at once and over the controls, an unknown value
// changes nothing, a scoped setting ends also when its task fails, the busy cursor shows during a
// handler and the arrow after it, and a dialog shows each window's own cursor while the setting
// stays and comes back after it.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/ShowMessage.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TScreen.h"
#include "tests/platform/ui/DialogRecorder.h"
#include "tests/platform/ui/LiveWindowSystem.h"

namespace {

using namespace std::chrono_literals;
namespace live = uitest::live;
using live::Cursor;

using uitest::live::g_argc;
using uitest::live::g_argv;

class CursorTest : public testing::Test {
  protected:
    CursorTest() { button.setBounds(10, 20, 151, 29); }

    ui::TApplication app{g_argc, g_argv};
    uitest::DialogRecorder presenter;
    ui::ScopedDialogPresenter presenterScope{presenter};
    ui::TForm form;
    ui::TButton button{&form};
};

TEST_F(CursorTest, SettingsShowTheSystemCursorsAtOnceAndOverTheControls) {
    ui::TScreen& screen = ui::screen();
    EXPECT_EQ(screen.cursor(), ui::crDefault);
    EXPECT_EQ(live::shownCursor(), Cursor::Own);

    screen.setCursor(ui::crHourGlass);
    EXPECT_EQ(screen.cursor(), -11);
    EXPECT_EQ(live::shownCursor(), Cursor::Wait);
    EXPECT_EQ(live::cursorOver(button), Cursor::Wait);

    screen.setCursor(ui::crArrow);
    EXPECT_EQ(screen.cursor(), -2);
    EXPECT_EQ(live::shownCursor(), Cursor::Arrow);
    EXPECT_EQ(live::cursorOver(button), Cursor::Arrow);

    // Back to each control's own cursor, from either setting: the button shows the arrow.
    for (const ui::TCursor before : {ui::crHourGlass, ui::crArrow}) {
        SCOPED_TRACE(before);
        screen.setCursor(before);
        screen.setCursor(ui::crDefault);
        EXPECT_EQ(screen.cursor(), 0);
        EXPECT_EQ(live::shownCursor(), Cursor::Own);
        EXPECT_EQ(live::cursorOver(button), Cursor::Arrow);
    }
}

TEST_F(CursorTest, UnknownValuesAreRefusedAndChangeNothing) {
    struct Case {
        ui::TCursor setting;
        Cursor shown;
        Cursor overButton;
    };
    const std::vector<Case> cases{
        {ui::crDefault, Cursor::Own, Cursor::Arrow},
        {ui::crHourGlass, Cursor::Wait, Cursor::Wait},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.setting);
        ui::screen().setCursor(each.setting);
        EXPECT_THROW(ui::screen().setCursor(-3), std::invalid_argument);
        EXPECT_THROW(ui::screen().setCursor(1), std::invalid_argument);
        EXPECT_EQ(ui::screen().cursor(), each.setting);
        EXPECT_EQ(live::shownCursor(), each.shown);
        EXPECT_EQ(live::cursorOver(button), each.overButton);
    }
}

TEST_F(CursorTest, ScopedCursorSetsTheAfterValueAlsoWhenATaskFails) {
    EXPECT_THROW(
        {
            const ui::ScopedCursor busy(ui::screen(), ui::crHourGlass, ui::crArrow);
            EXPECT_EQ(live::shownCursor(), Cursor::Wait);
            throw std::runtime_error("task failed");
        },
        std::runtime_error);
    EXPECT_EQ(ui::screen().cursor(), ui::crArrow);
    EXPECT_EQ(live::shownCursor(), Cursor::Arrow);
}

TEST_F(CursorTest, ScopedCursorRefusesAnUnknownValueBeforeChangingAnything) {
    EXPECT_THROW(ui::ScopedCursor(ui::screen(), ui::crHourGlass, 7), std::invalid_argument);
    EXPECT_THROW(ui::ScopedCursor(ui::screen(), 7, ui::crArrow), std::invalid_argument);
    EXPECT_EQ(ui::screen().cursor(), ui::crDefault);
}

// A click handler with the busy cursor, as the program's: clicked by the window system's
// message, it shows the wait cursor while it runs; the arrow follows it, and when the handler
// fails the arrow is set before its error is reported.
TEST_F(CursorTest, TheBusyCursorShowsDuringTheHandlerAndTheArrowAfterIt) {
    form.show();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing handler" : "handler");
        presenter.dialogs.clear();
        ui::screen().setCursor(ui::crDefault);
        std::vector<Cursor> during;
        button.setOnClick([&](ui::TObject*) {
            const ui::ScopedCursor busy(ui::screen(), ui::crHourGlass, ui::crArrow);
            during = {live::shownCursor(), live::cursorOver(button)};
            if (fails) {
                throw std::runtime_error("Falhou");
            }
        });
        live::clickByMessage(button);
        ASSERT_TRUE(live::serveUntil([&] { return !during.empty(); })) << "the click never came";

        EXPECT_EQ(during, (std::vector<Cursor>{Cursor::Wait, Cursor::Wait}));
        EXPECT_EQ(ui::screen().cursor(), ui::crArrow);
        EXPECT_EQ(live::shownCursor(), Cursor::Arrow);
        if (fails) {
            ASSERT_EQ(presenter.dialogs.size(), 1u);
            EXPECT_EQ(presenter.dialogs[0].cursorSetting, ui::crArrow);
            EXPECT_EQ(presenter.dialogs[0].shownCursor, Cursor::Own);
        } else {
            EXPECT_TRUE(presenter.dialogs.empty());
        }
    }
}

TEST_F(CursorTest, DialogsShowEachWindowsOwnCursorAndTheBusyOneIsBackAfterwards) {
    ui::screen().setCursor(ui::crHourGlass);
    ui::ShowMessage("Feito");
    app.handleException(std::runtime_error("Falhou"));

    ASSERT_EQ(presenter.dialogs.size(), 2u);
    for (const uitest::DialogRecorder::Dialog& dialog : presenter.dialogs) {
        SCOPED_TRACE(dialog.text);
        EXPECT_EQ(dialog.shownCursor, Cursor::Own);
        EXPECT_EQ(dialog.cursorSetting, ui::crHourGlass);  // the setting itself is kept
    }
    EXPECT_EQ(live::shownCursor(), Cursor::Wait);
    EXPECT_EQ(live::cursorOver(button), Cursor::Wait);
}

}  // namespace
