#pragma once
// The font of the program's windows on Win32: "MS Sans Serif" at 8 points.

#include <windows.h>

namespace ui {

constexpr const char* kFormFontFace = "MS Sans Serif";
// 8 points at 96 dpi, as a character height (negative: without the internal leading). Like
// every size of the window it is in pixels and not scaled for the screen.
constexpr int kFormFontHeight = -11;

// The one font object of the process, made on first use and kept until the process ends.
HFONT formFont();

}  // namespace ui
