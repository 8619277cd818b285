// Windows and buttons on Win32: the window class, layout in pixels, the form font, handlers run
// through the general error report, and the message loop.

#include <stdexcept>

#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"
#include "tests/platform/ui/win32/Win32UiTestSupport.h"

namespace {

using uitest::RecordedDialog;
using uitest::UiTest;

std::string windowText(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string className(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The window's rectangle in its parent's client area (the screen's, for a top-level window).
RECT boundsInParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    if (const HWND parent = GetParent(window)) {
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    }
    return rect;
}

class WindowTest : public UiTest {
  protected:
    WindowTest() {
        form.setCaption("Janela \xE0 prova");
        form.setOuterSize(190, 101);
        button.setCaption("Executar processo");
        button.setBounds(10, 20, 151, 29);
        button.setOnClick([this](ui::TObject* sender) {
            senders.push_back(sender);
            if (throwOnClick) {
                throw std::runtime_error("Banco indispon\xEDvel");
            }
        });
    }

    ui::TForm form;
    ui::TButton button{&form};
    std::vector<ui::TObject*> senders;
    bool throwOnClick = false;
};

TEST_F(WindowTest, CaptionsAreTheWindows1252TextsAsWindowsHoldsThem) {
    EXPECT_EQ(form.caption(), "Janela \xE0 prova");
    EXPECT_EQ(windowText(form.handle()), "Janela \xE0 prova");
    EXPECT_EQ(windowText(button.handle()), "Executar processo");
}

TEST_F(WindowTest, OuterSizeCentredOnTheWorkAreaAndButtonBoundsInTheClientArea) {
    form.show();
    const RECT frame = boundsInParent(form.handle());
    EXPECT_EQ(frame.right - frame.left, 190);
    EXPECT_EQ(frame.bottom - frame.top, 101);
    RECT workArea;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0));
    EXPECT_LE(std::abs((frame.left - workArea.left) - (workArea.right - frame.right)), 1);
    EXPECT_LE(std::abs((frame.top - workArea.top) - (workArea.bottom - frame.bottom)), 1);

    const RECT bounds = boundsInParent(button.handle());
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right - bounds.left, 151);
    EXPECT_EQ(bounds.bottom - bounds.top, 29);
}

TEST_F(WindowTest, ClassicWindowWithAPushButtonThatTakesTheFocus) {
    form.show();
    const auto style = GetWindowLongPtrA(form.handle(), GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetClassLongPtrA(form.handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    EXPECT_EQ(className(button.handle()), "Button");
    const auto buttonStyle = GetWindowLongPtrA(button.handle(), GWL_STYLE);
    EXPECT_EQ(buttonStyle & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_TRUE(buttonStyle & WS_TABSTOP);
    EXPECT_EQ(GetFocus(), button.handle());
}

TEST_F(WindowTest, WindowAndButtonUseMsSansSerifAtEightPoints) {
    for (const HWND window : {form.handle(), button.handle()}) {
        const auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTA logFont{};
        ASSERT_EQ(GetObjectA(font, sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
        EXPECT_STREQ(logFont.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(logFont.lfHeight, -11);  // 8 points at 96 dpi
    }
}

// The ways Windows clicks a push button: the control's own click, and Space while it has the
// focus (a key press and its release).
TEST_F(WindowTest, ClickAndSpaceRunTheHandlerWithTheButtonAsSender) {
    form.show();
    SendMessageA(button.handle(), BM_CLICK, 0, 0);
    SendMessageA(button.handle(), WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(button.handle(), WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(senders, (std::vector<ui::TObject*>{&button, &button}));
    EXPECT_TRUE(presenter.dialogs.empty());
}

TEST_F(WindowTest, AHandlerErrorIsReportedOnceAndTheWindowStaysUsable) {
    form.show();
    throwOnClick = true;
    SendMessageA(button.handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    EXPECT_EQ(presenter.dialogs[0].kind, RecordedDialog::Kind::Error);
    EXPECT_EQ(presenter.dialogs[0].caption, uitest::kTitle);
    EXPECT_EQ(presenter.dialogs[0].text, "Banco indispon\xEDvel.");

    throwOnClick = false;
    SendMessageA(button.handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(senders.size(), 2u);
    EXPECT_EQ(presenter.dialogs.size(), 1u);
}

// A window the application owns, with one button, as the program's window is made.
class OneButtonForm : public ui::TForm {
  public:
    OneButtonForm() {
        setOuterSize(190, 101);
        button.setBounds(10, 20, 151, 29);
        button.setOnClick([this](ui::TObject*) { ++clicks; });
        setOnCreate([this](ui::TObject* sender) { createdBy = sender; });
    }
    ui::TButton button{this};
    int clicks = 0;
    ui::TObject* createdBy = nullptr;
};

OneButtonForm* g_form = nullptr;

TEST_F(UiTest, TheMessageLoopClicksTheFocusedButtonOnEnterAndEndsWithTheMainWindow) {
    app.createForm(g_form);
    ASSERT_NE(g_form, nullptr);
    EXPECT_EQ(app.mainForm(), g_form);
    EXPECT_EQ(g_form->createdBy, g_form);

    // Waiting in the queue for the loop: Enter, then the operator closing the window.
    PostMessageA(g_form->button.handle(), WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(g_form->handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(g_form->clicks, 1);
    EXPECT_FALSE(g_form->exists());
}

TEST(ApplicationTest, OnlyOneApplicationAtATime) {
    ui::TApplication first(uitest::g_argc, uitest::g_argv);
    EXPECT_EQ(&ui::application(), &first);
    EXPECT_THROW(ui::TApplication(uitest::g_argc, uitest::g_argv), std::logic_error);
}

TEST(ApplicationTest, TheTitleIsTheExecutablesNameByWindowsRule) {
    const ui::TApplication app(uitest::g_argc, uitest::g_argv);
    EXPECT_EQ(app.title(), uitest::kTitle);
}

}  // namespace
