#include "platform/ui/win32/MonitorDpi.h"

namespace ui {

namespace {

// The functions of Windows 10 (1607) on, looked up at run time so that the program still
// starts on an older Windows (their type is taken from the headers unevaluated, which imports
// nothing in any build type).
template <typename Function>
Function* user32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32 != nullptr ? reinterpret_cast<Function*>(
                                   reinterpret_cast<void (*)()>(GetProcAddress(user32, name)))
                             : nullptr;
}

const auto kGetDpiForWindow = user32Function<decltype(GetDpiForWindow)>("GetDpiForWindow");
const auto kAdjustWindowRectExForDpi =
    user32Function<decltype(AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");

UINT systemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

int scaleToDpi(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

UINT dpiOfWindow(HWND window) {
    if (kGetDpiForWindow != nullptr) {
        if (const UINT dpi = kGetDpiForWindow(window); dpi != 0) {
            return dpi;
        }
    }
    return systemDpi();
}

RECT frameAtDpi(DWORD style, DWORD exStyle, UINT dpi) {
    RECT frame{0, 0, 0, 0};
    if (kAdjustWindowRectExForDpi != nullptr) {
        kAdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    return frame;
}

}  // namespace ui
