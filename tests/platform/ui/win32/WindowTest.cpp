// Windows and buttons on Win32, beyond what both back ends share (../WindowTest.cpp): the window
// class, the 96-dpi layout scaled to the screen's density, the form font, and the message loop.
// The program declares itself per-monitor DPI aware in its manifest; this test program does so
// at start-up. scripts/test-windows.sh runs the layout tests at 96 dpi and again at 144.

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"
#include "tests/platform/ui/LiveWindowSystem.h"
#include "tests/platform/ui/win32/Win32UiTestSupport.h"
#include "tests/support/ScreenDpi.h"

namespace {

const bool kPerMonitorAware = testsupport::becomePerMonitorDpiAware();
using testsupport::screenDpi;

// `pixels` at 96 dpi, at the screen's density.
int scaled(int pixels) {
    return MulDiv(pixels, screenDpi(), 96);
}

// The client area of a window of `style` whose outer size at 96 dpi is `width` × `height`.
SIZE designClientSize(HWND window, int width, int height) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)), 96);
    return SIZE{width - (frame.right - frame.left), height - (frame.bottom - frame.top)};
}
using uitest::UiTest;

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

class Win32WindowTest : public UiTest {
  protected:
    Win32WindowTest() {
        form.setCaption("Janela \xE0 prova");
        form.setOuterSize(190, 101);
        button.setCaption("Executar processo");
        button.setBounds(10, 20, 151, 29);
    }

    ui::TForm form;
    ui::TButton button{&form};
};

TEST_F(Win32WindowTest, TheDesignScaledToTheScreenCentredOnTheWorkAreaWithTheButtonInside) {
    ASSERT_TRUE(kPerMonitorAware);
    form.show();
    EXPECT_EQ(form.outerSize().cx, 190);
    EXPECT_EQ(form.outerSize().cy, 101);
    const RECT frame = boundsInParent(form.handle());
    if (screenDpi() == 96) {
        EXPECT_EQ(frame.right - frame.left, 190);
        EXPECT_EQ(frame.bottom - frame.top, 101);
    }
    // At any density the client area is the design's scaled, whatever the frame around it.
    const SIZE design = designClientSize(form.handle(), 190, 101);
    RECT client;
    GetClientRect(form.handle(), &client);
    EXPECT_EQ(client.right, scaled(design.cx));
    EXPECT_EQ(client.bottom, scaled(design.cy));
    RECT workArea;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0));
    EXPECT_LE(std::abs((frame.left - workArea.left) - (workArea.right - frame.right)), 1);
    EXPECT_LE(std::abs((frame.top - workArea.top) - (workArea.bottom - frame.bottom)), 1);

    const RECT bounds = boundsInParent(button.handle());
    EXPECT_EQ(bounds.left, scaled(10));
    EXPECT_EQ(bounds.top, scaled(20));
    EXPECT_EQ(bounds.right - bounds.left, scaled(151));
    EXPECT_EQ(bounds.bottom - bounds.top, scaled(29));
}

// Moved to a monitor of another density, the window takes the place Windows suggests, and the
// button its design scaled to the new density, in the font of that density.
TEST_F(Win32WindowTest, AtAnotherDensityTheWindowTakesTheSuggestedPlaceAndScalesItsControls) {
    form.show();
    for (const int dpi : {144, 120, 192, 96}) {
        const RECT suggested{40, 30, 40 + MulDiv(190, dpi, 96), 30 + MulDiv(101, dpi, 96)};
        SendMessageA(form.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        const RECT frame = boundsInParent(form.handle());
        EXPECT_EQ(frame.left, suggested.left) << dpi;
        EXPECT_EQ(frame.top, suggested.top) << dpi;
        EXPECT_EQ(frame.right, suggested.right) << dpi;
        EXPECT_EQ(frame.bottom, suggested.bottom) << dpi;
        const RECT bounds = boundsInParent(button.handle());
        EXPECT_EQ(bounds.left, MulDiv(10, dpi, 96)) << dpi;
        EXPECT_EQ(bounds.top, MulDiv(20, dpi, 96)) << dpi;
        EXPECT_EQ(bounds.right - bounds.left, MulDiv(151, dpi, 96)) << dpi;
        EXPECT_EQ(bounds.bottom - bounds.top, MulDiv(29, dpi, 96)) << dpi;
        for (const HWND window : {form.handle(), button.handle()}) {
            LOGFONTA logFont{};
            ASSERT_EQ(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)),
                                 sizeof logFont, &logFont),
                      static_cast<int>(sizeof logFont));
            EXPECT_STREQ(logFont.lfFaceName, "MS Sans Serif");
            EXPECT_EQ(logFont.lfHeight, MulDiv(-11, dpi, 96)) << dpi;
        }
    }
}

// The operator drags the window by its caption (real input, from another thread while the
// window's thread runs the system's move loop): it goes where it is dragged, at its size, from
// the first drag; under Wine the frame and the move loop are Wine's own.
TEST_F(Win32WindowTest, TheWindowStaysWhereTheOperatorDragsItFromTheFirstDrag) {
    ASSERT_TRUE(uitest::live::showActive(form));
    const RECT before = boundsInParent(form.handle());
    RECT client;
    GetClientRect(form.handle(), &client);
    POINT origin{0, 0};
    ClientToScreen(form.handle(), &origin);
    // The middle of the caption bar: between the frame's top and the client area.
    const POINT caption{before.left + 60, (before.top + origin.y) / 2};
    ASSERT_EQ(SendMessageA(form.handle(), WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)),
              HTCAPTION);
    std::atomic<bool> dragged{false};
    std::thread hand([&] {
        // Each step of the hand as input at an absolute place of the screen (0 to 65535 across).
        const auto mouse = [](POINT at, DWORD button) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dx = MulDiv(at.x, 65536, GetSystemMetrics(SM_CXSCREEN));
            input.mi.dy = MulDiv(at.y, 65536, GetSystemMetrics(SM_CYSCREEN));
            input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
            SendInput(1, &input, sizeof input);
            Sleep(20);
        };
        mouse(caption, 0);
        mouse(caption, MOUSEEVENTF_LEFTDOWN);
        for (int step = 1; step <= 10; ++step) {
            mouse(POINT{caption.x - 8 * step, caption.y - 6 * step}, 0);
        }
        mouse(POINT{caption.x - 80, caption.y - 60}, MOUSEEVENTF_LEFTUP);
        dragged = true;
    });
    const RECT expected{before.left - 80, before.top - 60, before.right - 80, before.bottom - 60};
    const auto at = [&](const RECT& wanted) {
        const RECT now = boundsInParent(form.handle());
        return now.left == wanted.left && now.top == wanted.top && now.right == wanted.right &&
               now.bottom == wanted.bottom;
    };
    const auto where = [&] {
        const RECT now = boundsInParent(form.handle());
        return std::to_string(now.left) + "," + std::to_string(now.top) + " to " +
               std::to_string(now.right) + "," + std::to_string(now.bottom) + ", expected " +
               std::to_string(expected.left) + "," + std::to_string(expected.top) + " to " +
               std::to_string(expected.right) + "," + std::to_string(expected.bottom);
    };
    const bool arrived = uitest::live::serveUntil([&] { return dragged && at(expected); });
    hand.join();
    EXPECT_TRUE(arrived) << "the drag did not reach the window: " << where();
    uitest::live::serveFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(at(expected)) << "the window left the place it was dragged to: " << where();
}

TEST_F(Win32WindowTest, ClassicWindowWithAPushButtonThatCanTakeTheFocus) {
    form.show();
    const auto style = GetWindowLongPtrA(form.handle(), GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetClassLongPtrA(form.handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    EXPECT_EQ(className(button.handle()), "Button");
    const auto buttonStyle = GetWindowLongPtrA(button.handle(), GWL_STYLE);
    EXPECT_EQ(buttonStyle & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_TRUE(buttonStyle & WS_TABSTOP);
}

TEST_F(Win32WindowTest, WindowAndButtonUseMsSansSerifAtEightPointsAtTheScreensDensity) {
    for (const HWND window : {form.handle(), button.handle()}) {
        const auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTA logFont{};
        ASSERT_EQ(GetObjectA(font, sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
        EXPECT_STREQ(logFont.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(logFont.lfHeight, scaled(-11));  // 8 points: -11 at 96 dpi, -17 at 144
    }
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

TEST(ApplicationTest, TheTitleIsTheExecutablesNameByWindowsRule) {
    const ui::TApplication app(uitest::g_argc, uitest::g_argv);
    EXPECT_EQ(app.title(), uitest::kTitle);
}

}  // namespace
