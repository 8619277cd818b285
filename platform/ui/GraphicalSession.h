#pragma once
// Whether the program can open its window at all: a program started outside a graphical
// session (over ssh, from a text console, by a service) says so plainly and ends, rather than
// letting the window system's library abort it.

#include <optional>
#include <string>

namespace ui {

// The message for the operator, in Portuguese and in English, when there is no graphical
// session to show windows in; nothing when there is one. Asks nothing of the window system's
// library: it is called before the application object exists.
std::optional<std::string> missingGraphicalSession();

}  // namespace ui
