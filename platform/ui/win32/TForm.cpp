#include "platform/ui/win32/TForm.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "platform/ui/win32/FormFont.h"
#include "platform/ui/win32/MonitorDpi.h"
#include "platform/ui/win32/ScreenCursor.h"
#include "platform/ui/win32/TButton.h"
#include "platform/ui/win32/WindowFailure.h"

namespace ui {

namespace {

constexpr const char* kWindowClass = "TavelinForm";
// The icon resource the program links in (see resources/windows/program.rc.in); windows without it
// show the system's application icon.
constexpr const char* kMainIcon = "MAINICON";

// The classic window class of the program's windows: the button-face background, the arrow,
// and the program's icon. Registered once per process, with the common controls' classes: the
// program's manifest asks for their version 6, which draws the controls in the system's visual
// style.
void registerWindowClass(WNDPROC procedure) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(instance, kWindowClass, &existing)) {
        return;
    }
    INITCOMMONCONTROLSEX commonControls{sizeof commonControls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&commonControls);  // version 6 as the manifest asks: its BUTTON class
    HICON icon = LoadIconA(instance, kMainIcon);
    if (icon == nullptr) {
        icon = LoadIcon(nullptr, IDI_APPLICATION);
    }
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExA(&windowClass) == 0) {
        throw std::runtime_error(windowFailure("a classe de janela do Tavelin"));
    }
}

}  // namespace

TForm::TForm() {
    registerWindowClass(&TForm::windowProcedure);
    m_handle = CreateWindowExA(0, kWindowClass, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                               nullptr, GetModuleHandleA(nullptr), this);
    if (m_handle == nullptr) {
        throw std::runtime_error(windowFailure("a janela do Tavelin"));
    }
    m_font = formFont(dpiOfWindow(m_handle));
}

TForm::~TForm() {
    m_onDestroyed = nullptr;  // the owner is going too; nothing is to be told
    if (m_handle != nullptr) {
        DestroyWindow(m_handle);
    }
}

void TForm::setCaption(const std::string& caption) {
    m_caption = caption;
    SetWindowTextA(m_handle, caption.c_str());
}

void TForm::setOuterSize(int width, int height) {
    m_outerSize = SIZE{width, height};
    applyOuterSize();
}

void TForm::applyOuterSize() {
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(m_handle, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrA(m_handle, GWL_EXSTYLE));
    const UINT dpi = dpiOfWindow(m_handle);
    const RECT designFrame = frameAtDpi(style, exStyle, kDesignDpi);
    const RECT frame = frameAtDpi(style, exStyle, dpi);
    const int clientWidth = m_outerSize.cx - (designFrame.right - designFrame.left);
    const int clientHeight = m_outerSize.cy - (designFrame.bottom - designFrame.top);
    SetWindowPos(m_handle, nullptr, 0, 0, scaleToDpi(clientWidth, dpi) + (frame.right - frame.left),
                 scaleToDpi(clientHeight, dpi) + (frame.bottom - frame.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::dpiChanged(UINT dpi, const RECT& suggested) {
    m_font = formFont(dpi);
    SetWindowPos(m_handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The controls keep their 96-dpi places, scaled anew, and take the font of the new density.
    EnumChildWindows(
        m_handle,
        [](HWND control, LPARAM dpi) CALLBACK -> BOOL {
            if (TButton* button = TButton::fromHandle(control)) {
                button->fitToDpi(static_cast<UINT>(dpi));
            }
            return TRUE;
        },
        static_cast<LPARAM>(dpi));
    InvalidateRect(m_handle, nullptr, TRUE);
}

void TForm::doCreate() {
    invokeHandler(m_onCreate, this);
}

void TForm::show() {
    showAs(SW_SHOWNORMAL);  // activates it: the focus goes to a control
}

// How the program was asked to show its window: the "Executar" setting of a shortcut
// (Minimizada, Maximizada), `start /min` or `/max`, as the starting program put it in the
// start-up information; a normal window when it said nothing. Read here rather than left to
// SW_SHOWDEFAULT, which only the process's first ShowWindow honours: a message box shown
// before the window (a start-up error) would take it.
void TForm::showAsStarted() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    showAs((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWNORMAL);
}

void TForm::showAs(int command) {
    if (!m_shownOnce) {
        m_shownOnce = true;
        centreOnWorkArea();  // where a minimised or maximised window is restored to
    }
    ShowWindow(m_handle, command);
    UpdateWindow(m_handle);
}

void TForm::centreOnWorkArea() {
    RECT workArea;
    RECT frame;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0) ||
        !GetWindowRect(m_handle, &frame)) {
        return;
    }
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = workArea.left + (workArea.right - workArea.left - width) / 2;
    const int top = workArea.top + (workArea.bottom - workArea.top - height) / 2;
    SetWindowPos(m_handle, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::closeIfHeldBack() {
    if (m_closeHeldBack && m_handle != nullptr && IsWindowEnabled(m_handle)) {
        m_closeHeldBack = false;
        PostMessageA(m_handle, WM_CLOSE, 0, 0);
    }
}

LRESULT CALLBACK TForm::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The first message with the TForm: from here on the window reaches it.
        auto* created =
            static_cast<TForm*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
        created->m_handle = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (form == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        form->m_handle = nullptr;
        if (form->m_onDestroyed) {
            form->m_onDestroyed();
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return form->handleMessage(message, wParam, lParam);
}

LRESULT TForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                if (TButton* button = TButton::fromHandle(reinterpret_cast<HWND>(lParam))) {
                    button->click();
                    return 0;
                }
            }
            break;
        case WM_CLOSE:
            // A close request made during a pass waits in the queue until the modal loop of
            // the box that ends the pass (the completion message or the error box) takes it,
            // while the box disables this window. Closing then would take the box away before
            // the operator has read it; the request is held back until the handler that opened
            // the box is done (TApplication::handlerDone), as in the Qt edition.
            if (!IsWindowEnabled(m_handle)) {
                m_closeHeldBack = true;
                return 0;
            }
            break;
        case WM_DPICHANGED:
            dpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SETFONT:
            m_font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(m_font);
        case WM_ACTIVATE:
            // Leaving, the window remembers its focused control; coming back, it gets the focus
            // again (see WM_SETFOCUS).
            if (LOWORD(wParam) == WA_INACTIVE && GetFocus() != nullptr &&
                IsChild(m_handle, GetFocus())) {
                m_focusedControl = GetFocus();
            }
            break;
        case WM_SETFOCUS:
            // The window itself takes no keys: its focused control, else the first one in the
            // tab order, takes the focus.
            if (m_focusedControl == nullptr || !IsChild(m_handle, m_focusedControl)) {
                m_focusedControl = GetNextDlgTabItem(m_handle, nullptr, FALSE);
            }
            if (m_focusedControl != nullptr) {
                SetFocus(m_focusedControl);
            }
            return 0;
        case WM_SETCURSOR:
            // While the application-wide cursor is set it wins over the whole window, the
            // controls and the frame included (a control asks its parent first).
            if (const HCURSOR cursor = overrideCursor(); cursor != nullptr) {
                SetCursor(cursor);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(m_handle, message, wParam, lParam);
}

}  // namespace ui
