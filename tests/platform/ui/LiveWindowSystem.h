#pragma once
// What the window tests whose body is shared by both back ends ask of the window system, once
// per back end: on Linux the Qt back end (qt/LiveWindowSystem.cpp), on an X server of the
// test's own (Xvfb) after start(), else on Qt's offscreen platform; on Windows the system's own,
// Wine's under Xvfb in the tests (win32/LiveWindowSystem.cpp). The operator's input from another
// thread is real input (XTest on X, SendInput on Windows), never an event made up inside the
// program; start() is needed for it and for the liveness question.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"

namespace uitest::live {

// The command line every application object of these tests is made with.
inline int g_argc = 1;
inline char g_programName[] = "tavelin-ui-test";
inline char* g_argv[] = {g_programName, nullptr};

// Readies the window system for the tests of this process (on Linux: starts the X server and
// points the Qt application at it). Call before the first application object; returns why the
// tests must be skipped, or nothing when they can run.
std::string start();

// The window as the window system names it; taken on the window's own thread.
using WindowId = std::uintptr_t;
WindowId windowId(ui::TForm& form);

struct ScreenPoint {
    int x = 0;
    int y = 0;
};
// The middle of the button on the screen; taken on the window's own thread.
ScreenPoint centreOf(ui::TButton& button);

// Shows the window and waits, a bounded while, until it is active and has the keyboard; whether
// it became so.
bool showActive(ui::TForm& form);

// Whether the window is on the screen.
bool isShown(ui::TForm& form);

// Serves the window's thread's events for `duration`, as the event loop would.
void serveFor(std::chrono::milliseconds duration);

// Serves the window's thread's events until `state` holds, for up to `bound` (a machine busy
// with other work may take long to deliver them); whether it came to hold. What a test checks
// after an event it caused is waited for so, never looked at once after a fixed time.
inline bool serveUntil(const std::function<bool()>& state,
                       std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!state()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        serveFor(std::chrono::milliseconds(10));
    }
    return true;
}

// The cursors the tests tell apart: the system's wait and arrow cursors; with no
// application-wide cursor set, each window's own; or any other.
enum class Cursor { Wait, Arrow, Own, Other };

// The cursor shown now; taken on the window's thread.
Cursor shownCursor();

// The cursor shown once the mouse moves over the button; taken on the window's thread.
Cursor cursorOver(ui::TButton& button);

// --- From a thread other than the window's, while that thread is busy ---

// How long a busy window may take to answer the liveness question. One that serves the window
// system between the steps of its task answers within tens of milliseconds on an idle machine;
// one that does not answers only when its task ends, ten seconds or more in these tests. Two
// seconds tells them apart also on a machine busy with other work (Windows itself waits five
// before it shows a window as not responding).
constexpr std::chrono::milliseconds kPingAnswerBound{2000};

// Asks the window system's "are you alive" question of the window (_NET_WM_PING on X, WM_NULL
// through SendMessageTimeout on Windows) and waits up to `limit` for the answer; whether it
// came in time.
bool answersPing(WindowId window, std::chrono::milliseconds limit);

// Types Return, then Alt+F4, on the keyboard.
void typeReturnThenAltF4();

// Clicks the left mouse button at `point`.
void clickWithMouse(ScreenPoint point);

// Clicks the button by a message of the window system rather than by input (a posted click on
// Qt, BM_CLICK sent from this thread on Windows): what the window's thread serves between the
// steps of a busy task.
void clickByMessage(ui::TButton& button);

// --- On the window's thread ---

// The caption the window system shows for the window or the button, Windows-1252.
std::string captionShown(ui::TForm& form);
std::string captionShown(ui::TButton& button);

// Whether the button has the keyboard focus.
bool hasFocus(ui::TButton& button);

// Clicks the button as the window system delivers a click (a mouse click on Qt, the control's
// own click, BM_CLICK, on Windows), and presses Space on it (key press and release); both
// return once the button has handled them.
void click(ui::TButton& button);
void pressSpace(ui::TButton& button);

// What a message box showed, read once it was complete and before it was answered.
struct SeenBox {
    std::string caption;  // Windows-1252, as the program's own texts
    std::string text;
    bool stopIcon = false;  // the stop (error) icon; otherwise none
    int buttons = 0;        // the buttons the operator sees
};

// The keys that answer a box.
enum class Key { Return, KeypadEnter, Escape };

// While it lives, the next message box the window's thread opens is read and then answered
// with `key` pressed on it, as an operator would. A key that does not answer the box leaves it
// open, and the test never ends: the test runner's timeout reports it.
class BoxAnswer {
  public:
    explicit BoxAnswer(Key key);
    ~BoxAnswer();
    BoxAnswer(const BoxAnswer&) = delete;
    BoxAnswer& operator=(const BoxAnswer&) = delete;

    // The box read, or nothing when none opened.
    const std::optional<SeenBox>& seen() const;

    struct State;

  private:
    State* m_state;
};

// While it lives, the program's dialogs are the system's real message boxes; each box that stays
// open for `after` has its text noted and is then answered with OK. A box closed sooner (by
// keys typed ahead, for one) leaves no text.
class BoxWatch {
  public:
    explicit BoxWatch(std::chrono::milliseconds after);
    ~BoxWatch();
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    // The texts of the boxes that stayed open, Windows-1252, in the order they opened.
    const std::vector<std::string>& textsSeenOpen() const;

    struct State;

  private:
    State* m_state;
};

}  // namespace uitest::live
