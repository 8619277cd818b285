// The general error report and the plain message dialog, one body for both back ends
// (LiveWindowSystem.h): through the seam, captioned with the program's title, and the real
// message boxes behind it, read and answered by key as an operator would.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/DialogPresenter.h"
#include "platform/ui/ShowMessage.h"
#include "platform/ui/TApplication.h"
#include "tests/platform/ui/DialogRecorder.h"
#include "tests/platform/ui/LiveWindowSystem.h"

namespace {

namespace live = uitest::live;

using uitest::live::g_argc;
using uitest::live::g_argv;

class DialogTest : public testing::Test {
  protected:
    ui::TApplication app{g_argc, g_argv};
    uitest::DialogRecorder presenter;
    ui::ScopedDialogPresenter presenterScope{presenter};
};

TEST_F(DialogTest, TheErrorReportIsOneErrorBoxCaptionedWithTheTitleEndingWithAFullStop) {
    struct Case {
        std::string message;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"Table does not exist", "Table does not exist."},
        {"Conex\xE3o recusada", "Conex\xE3o recusada."},
        {"Senha inv\xE1lida: \xE3", "Senha inv\xE1lida: \xE3."},
        {"Tabela inexistente.", "Tabela inexistente."},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.message);
        presenter.dialogs.clear();
        app.handleException(std::runtime_error(each.message));
        ASSERT_EQ(presenter.dialogs.size(), 1u);
        EXPECT_TRUE(presenter.dialogs[0].error);
        EXPECT_EQ(presenter.dialogs[0].caption, app.title());
        EXPECT_EQ(presenter.dialogs[0].text, each.shown);
    }
}

TEST_F(DialogTest, ShowMessageIsAPlainMessageCaptionedWithTheTitleShowingTheTextAsItIs) {
    for (const std::string text : {"Processo realizado com sucesso",
                                   "Opera\xE7\xE3o conclu\xED"
                                   "da"}) {
        SCOPED_TRACE(text);
        presenter.dialogs.clear();
        ui::ShowMessage(text);
        ASSERT_EQ(presenter.dialogs.size(), 1u);
        EXPECT_FALSE(presenter.dialogs[0].error);
        EXPECT_EQ(presenter.dialogs[0].caption, app.title());
        EXPECT_EQ(presenter.dialogs[0].text, text);  // no full stop added
    }
}

// The system's boxes: the error box has the stop icon, the message none, each one button that
// Return, the keypad's Enter and Esc answer; caption and text (Windows-1252) shown as given.
class RealBoxTest : public testing::TestWithParam<live::Key> {
  protected:
    ui::TApplication app{g_argc, g_argv};
    ui::DialogPresenter& real = ui::systemDialogPresenter();
};

TEST_P(RealBoxTest, TheErrorBoxHasTheStopIconAndOneButton) {
    const live::BoxAnswer answer(GetParam());
    real.showError("Tavelin", "Conex\xE3o recusada.");
    ASSERT_TRUE(answer.seen().has_value());
    EXPECT_EQ(answer.seen()->caption, "Tavelin");
    EXPECT_EQ(answer.seen()->text, "Conex\xE3o recusada.");
    EXPECT_TRUE(answer.seen()->stopIcon);
    EXPECT_EQ(answer.seen()->buttons, 1);
}

TEST_P(RealBoxTest, TheMessageBoxHasNoIconAndOneButton) {
    for (const std::string text : {"Processo realizado com sucesso",
                                   "Opera\xE7\xE3o conclu\xED"
                                   "da"}) {
        SCOPED_TRACE(text);
        const live::BoxAnswer answer(GetParam());
        real.showMessage("Tavelin", text);
        ASSERT_TRUE(answer.seen().has_value());
        EXPECT_EQ(answer.seen()->caption, "Tavelin");
        EXPECT_EQ(answer.seen()->text, text);
        EXPECT_FALSE(answer.seen()->stopIcon);
        EXPECT_EQ(answer.seen()->buttons, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, RealBoxTest,
                         testing::Values(live::Key::Return, live::Key::KeypadEnter,
                                         live::Key::Escape));

}  // namespace
