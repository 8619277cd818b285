#pragma once
// The screen's density as a Windows test sees it: the test process made per-monitor DPI aware,
// as the programs' manifest declares them, so that it sees their windows in the screen's own
// pixels; and the density of the (one) monitor: 96 in the main Wine prefix, 144 in the one
// tests/support/wine-at-dpi.sh makes. Header only, for the test programs that link nothing else.

#include <windows.h>

namespace testsupport {

// Makes the process per-monitor DPI aware; whether it now is. Wine takes every program as
// per-monitor aware already, and knows no V2.
inline bool becomePerMonitorDpiAware() {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    return GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) ==
           DPI_AWARENESS_PER_MONITOR_AWARE;
}

inline int screenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace testsupport
