#pragma once
// The error raised when Windows does not create a window, a control or the window class: what
// was not created, the system's reason and what the operator can do, in the program's text.

#include <string>
#include <string_view>

namespace ui {

// Reads GetLastError(): call it right after the call that failed. `what` names the thing, with
// its article ("a janela do Tavelin").
std::string windowFailure(std::string_view what);

}  // namespace ui
