#pragma once
// The program's texts are Windows-1252 bytes; the screen wants Unicode. These two functions are
// the only crossing between them, used at the last moment by the window layer.

#include <QString>
#include <string>
#include <string_view>

namespace ui {

// The Unicode form of a Windows-1252 text ("\xE3" gives "ã").
QString fromAnsi(std::string_view ansi);

// The Windows-1252 form of a Unicode text; a character the code page cannot hold becomes "?".
std::string toAnsi(const QString& text);

}  // namespace ui
