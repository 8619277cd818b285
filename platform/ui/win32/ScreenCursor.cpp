// The application-wide cursor on Win32: the system's arrow or wait cursor, set at once with
// SetCursor and kept by the windows' answer to WM_SETCURSOR while the override lasts.

#include "platform/ui/win32/ScreenCursor.h"

#include "platform/ui/TScreen.h"

namespace ui {

namespace {

HCURSOR g_override = nullptr;

HCURSOR systemCursor(TCursor cursor) {
    return LoadCursor(nullptr, cursor == crHourGlass ? IDC_WAIT : IDC_ARROW);
}

// Lets the window under the mouse, if it is one of this thread's, choose its own cursor again.
void restoreWindowCursor() {
    POINT point;
    if (!GetCursorPos(&point)) {
        return;
    }
    const HWND window = WindowFromPoint(point);
    if (window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)),
                                WM_MOUSEMOVE));
    } else {
        SetCursor(systemCursor(crArrow));
    }
}

}  // namespace

HCURSOR overrideCursor() {
    return g_override;
}

TScreen::~TScreen() {
    if (m_installed) {
        g_override = nullptr;
    }
}

void TScreen::apply() {
    if (overrides()) {
        g_override = systemCursor(m_cursor);
        m_installed = true;
        SetCursor(g_override);
    } else if (m_installed) {
        g_override = nullptr;
        m_installed = false;
        restoreWindowCursor();
    }
}

}  // namespace ui
