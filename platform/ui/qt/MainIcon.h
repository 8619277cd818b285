#pragma once
// The program's icon on Qt.

namespace ui {

// Name of the Qt resource holding the program's icon; when the program links one in, it is the
// icon of every window.
constexpr const char* kMainIconResource = ":/MAINICON";

}  // namespace ui
