#pragma once
// The font of the program's windows on Win32: "MS Sans Serif" at 8 points.

#include <windows.h>

namespace ui {

constexpr const char* kFormFontFace = "MS Sans Serif";
// 8 points at 96 dpi, as a character height (negative: without the internal leading); scaled to
// the monitor's density like every size of the window (MonitorDpi.h).
constexpr int kFormFontHeight = -11;

// The font at `dpi`: one font object per density, made on first use and kept until the process
// ends (a window moved between monitors takes the one of its new monitor).
HFONT formFont(UINT dpi);

}  // namespace ui
