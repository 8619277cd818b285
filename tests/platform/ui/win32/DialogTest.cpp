// The dialogs on Win32: the general error report and the plain message through the seam, and
// the system message boxes the back end shows, inspected and answered as an operator would.

#include <stdexcept>

#include "platform/ui/ShowMessage.h"
#include "platform/ui/win32/MessageBoxPresenter.h"
#include "tests/platform/ui/win32/Win32UiTestSupport.h"

namespace {

using uitest::RecordedDialog;
using uitest::UiTest;

using DialogTest = UiTest;

TEST_F(DialogTest, TheErrorReportIsCaptionedWithTheTitleAndEndsWithAFullStop) {
    app.handleException(std::runtime_error("Conex\xE3o recusada"));
    app.handleException(std::runtime_error("Tabela inexistente."));
    ASSERT_EQ(presenter.dialogs.size(), 2u);
    EXPECT_EQ(presenter.dialogs[0].kind, RecordedDialog::Kind::Error);
    EXPECT_EQ(presenter.dialogs[0].caption, uitest::kTitle);
    EXPECT_EQ(presenter.dialogs[0].text, "Conex\xE3o recusada.");
    EXPECT_EQ(presenter.dialogs[1].text, "Tabela inexistente.");
}

TEST_F(DialogTest, ShowMessageShowsTheTextAsItIs) {
    ui::ShowMessage("Processo realizado com sucesso");
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    EXPECT_EQ(presenter.dialogs[0].kind, RecordedDialog::Kind::Message);
    EXPECT_EQ(presenter.dialogs[0].caption, uitest::kTitle);
    EXPECT_EQ(presenter.dialogs[0].text, "Processo realizado com sucesso");
}

// What a system message box showed, read from its controls when it became active.
struct SeenBox {
    bool seen = false;
    std::string caption;
    std::string text;
    HICON icon = nullptr;  // the visible icon, if any
    int buttons = 0;
};

SeenBox g_seen;
int g_answerKey = VK_RETURN;
HHOOK g_hook = nullptr;

BOOL CALLBACK inspectControl(HWND control, LPARAM) {
    char name[32] = {};
    GetClassNameA(control, name, sizeof name);
    char text[512] = {};
    GetWindowTextA(control, text, sizeof text);
    const auto style = GetWindowLongPtrA(control, GWL_STYLE);
    if (!IsWindowVisible(control)) {
        return TRUE;  // the system's box template holds every button; it hides those not asked for
    }
    if (lstrcmpiA(name, "Button") == 0) {
        ++g_seen.buttons;
    } else if (lstrcmpiA(name, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        g_seen.icon = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
    } else if (lstrcmpiA(name, "Static") == 0 && text[0] != '\0') {
        g_seen.text = text;
    }
    return TRUE;
}

// Reads the box once its modal loop has nothing else to do (a timer's message comes only then),
// so the box is complete, and answers it with a key press on its focused button.
void CALLBACK inspectAndAnswer(HWND box, UINT, UINT_PTR timer, DWORD) {
    KillTimer(box, timer);
    g_seen.seen = true;
    char caption[256] = {};
    GetWindowTextA(box, caption, sizeof caption);
    g_seen.caption = caption;
    EnumChildWindows(box, inspectControl, 0);
    const HWND focused = GetFocus();
    PostMessageA(focused, WM_KEYDOWN, g_answerKey, 0);
    PostMessageA(focused, WM_KEYUP, g_answerKey, 0);
}

// Catches the box as it becomes active.
LRESULT CALLBACK watchForBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && !g_seen.seen) {
        const auto box = reinterpret_cast<HWND>(wParam);
        char name[32] = {};
        GetClassNameA(box, name, sizeof name);
        if (std::string(name) == "#32770") {
            SetTimer(box, 1, 0, inspectAndAnswer);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

class SystemBoxTest : public UiTest, public ::testing::WithParamInterface<int> {
  protected:
    SystemBoxTest() {
        g_seen = SeenBox{};
        g_answerKey = GetParam();
        g_hook = SetWindowsHookExA(WH_CBT, watchForBox, nullptr, GetCurrentThreadId());
    }
    ~SystemBoxTest() override { UnhookWindowsHookEx(g_hook); }

    ui::MessageBoxPresenter real;
};

TEST_P(SystemBoxTest, TheErrorBoxHasTheStopIconAndOneButton) {
    ASSERT_NE(g_hook, nullptr);
    real.showError(uitest::kTitle, "Conex\xE3o recusada.");
    ASSERT_TRUE(g_seen.seen);
    EXPECT_EQ(g_seen.caption, uitest::kTitle);
    EXPECT_EQ(g_seen.text, "Conex\xE3o recusada.");
    EXPECT_EQ(g_seen.icon, LoadIconA(nullptr, IDI_HAND));
    EXPECT_EQ(g_seen.buttons, 1);
}

TEST_P(SystemBoxTest, TheMessageBoxHasNoIconAndOneButton) {
    ASSERT_NE(g_hook, nullptr);
    real.showMessage(uitest::kTitle, "Processo realizado com sucesso");
    ASSERT_TRUE(g_seen.seen);
    EXPECT_EQ(g_seen.caption, uitest::kTitle);
    EXPECT_EQ(g_seen.text, "Processo realizado com sucesso");
    EXPECT_EQ(g_seen.icon, nullptr);
    EXPECT_EQ(g_seen.buttons, 1);
}

// Enter and Esc both answer the box (the test would not end otherwise).
INSTANTIATE_TEST_SUITE_P(Keys, SystemBoxTest, ::testing::Values(VK_RETURN, VK_ESCAPE));

}  // namespace
