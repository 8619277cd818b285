#pragma once
// The program's windows are laid out in pixels at 96 dpi, as designed; on a screen of another
// density every size and position is scaled to the dots per inch of the monitor the window
// stands on (the program declares itself per-monitor DPI aware in its manifest,
// resources/windows/program.manifest.in). Windows before 10 (1607) know one density for all
// monitors: there the system's is used, and the frame is the system's.

#include <windows.h>

namespace ui {

// The density the window's pixel sizes are given in.
constexpr UINT kDesignDpi = 96;

// `pixels` at 96 dpi, at `dpi`: rounded to the nearest pixel, halves away from zero (MulDiv).
int scaleToDpi(int pixels, UINT dpi);

// The dots per inch of the monitor `window` stands on, as the window's thread sees them (96 for
// a thread that is not DPI aware).
UINT dpiOfWindow(HWND window);

// The frame Windows puts around a client area of a top-level window of `style` and `exStyle`
// (caption and borders, no menu) at `dpi`: how far each side of the window lies outside the
// client area (left and top negative).
RECT frameAtDpi(DWORD style, DWORD exStyle, UINT dpi);

}  // namespace ui
