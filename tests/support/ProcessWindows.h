#pragma once
// The windows of a program under test on Windows (under Wine): its visible top-level windows,
// their controls, and the parts of a message box, found through the Win32 API as an operator
// sees them.

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

std::string windowText(HWND window);
std::string className(HWND window);

// The visible top-level windows of the process.
std::vector<HWND> windowsOf(DWORD processId);

// The visible child windows (controls) of `parent`.
std::vector<HWND> visibleChildren(HWND parent);

// Waits, a bounded while (30 s), for a visible top-level window of the process with the class
// `windowClass` ("#32770" for a message box); nullptr when none came.
HWND awaitWindow(DWORD processId, const std::string& windowClass);

// A message box's text (its static control that is not the icon) and its button.
struct MessageBoxParts {
    std::string text;
    HWND button = nullptr;
};
MessageBoxParts partsOf(HWND box);

// Whether the message box shows an icon. Which one cannot be told from another process: each
// holds its own copy of the system's icons.
bool showsAnIcon(HWND box);

// Asks the window the system's "are you alive" question (WM_NULL through SendMessageTimeout, as
// Windows asks before it shows a window as not responding) and waits up to `limit` for the
// answer; whether it came in time.
bool answersPing(HWND window, std::chrono::milliseconds limit);

// Types Return, then Alt+F4, on the keyboard (SendInput): real input, for the window with the
// focus.
void typeReturnThenAltF4();

}  // namespace testsupport
