#pragma once
// The font of the program's window: "MS Sans Serif" at its 8-point size, from Wine's free
// bitmap font when it is installed, else the system's sans-serif face.

#include <QFont>

namespace ui {

constexpr const char* kFormFontFamily = "MS Sans Serif";

// Registers Wine's "MS Sans Serif" (wine/fonts/ms_sans_serif.ttf under the system's data
// folders) with the running application; fontconfig does not list that file by itself.
// Returns whether the face is now available. Needs a QGuiApplication.
bool registerFormFont();

// The window font: "MS Sans Serif" when registered, else the system sans, with a character
// height of 10 pixels whatever the screen's resolution.
QFont formFont();

}  // namespace ui
