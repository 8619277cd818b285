// The live window system on Linux: an X server of the test's own (Xvfb) under the Qt back end.
// The liveness question is the window manager's _NET_WM_PING; keys and clicks are real input
// through the XTest extension (xdotool).

#include "tests/platform/ui/LiveWindowSystem.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <QtTest/QTest>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ui/DialogPresenter.h"
#include "platform/ui/qt/AnsiText.h"
#include "platform/ui/qt/MessageBoxPresenter.h"
#include "platform/ui/qt/XAtom.h"
#include "tests/platform/ui/qt/XServer.h"
#include "tests/platform/ui/qt/Xdotool.h"

// Carries out the window tests' requests on X, partly inside the process through Qt and partly
// from outside it. start() has to succeed before the first application object, since it brings up
// the X server and sets the environment that Qt reads. Pings travel over a connection of their own
// and typed input through xdotool, so sending them does not wait for a busy window thread. The box
// helpers work from within: their timers belong to the window's thread and fire inside the event
// loop of the box they read and close.
extern char** environ;

namespace uitest::live {

namespace {

using Clock = std::chrono::steady_clock;

// The test program's X server, stopped when the program ends.
XServer& server() {
    // Created on the first call, which start() makes; answersPing() later gets the same server and
    // so the same display.
    static XServer s_server;
    return s_server;
}

Cursor fromShape(Qt::CursorShape shape) {
    switch (shape) {
        case Qt::WaitCursor:
            return Cursor::Wait;
        case Qt::ArrowCursor:
            return Cursor::Arrow;
        default:
            return Cursor::Other;
    }
}

}  // namespace

std::string start() {
    if (server().display().empty()) {
        return "Xvfb is not available";
    }
    // The shell's command -v gives a non-zero status when xdotool is not on the path, and the
    // tests are then skipped with this reason.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        return "xdotool is not available";
    }
    ::setenv("DISPLAY", server().display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // An empty reason means that the tests can run.
    return {};
}

WindowId windowId(ui::TForm& form) {
    return static_cast<WindowId>(form.winId());
}

ScreenPoint centreOf(ui::TButton& button) {
    // The centre is in the button's own coordinates, (75, 14) for one of 151 by 29, until
    // mapToGlobal turns it into a screen position.
    const QPoint centre = button.mapToGlobal(button.rect().center());
    return {centre.x(), centre.y()};
}

bool showActive(ui::TForm& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form, 5000);
}

bool isShown(ui::TForm& form) {
    return form.isVisible();
}

void serveFor(std::chrono::milliseconds duration) {
    QTest::qWait(static_cast<int>(duration.count()));
}

std::string captionShown(ui::TForm& form) {
    return ui::toAnsi(form.windowTitle());
}

std::string captionShown(ui::TButton& button) {
    return ui::toAnsi(button.text());
}

bool hasFocus(ui::TButton& button) {
    // Asks the window which child holds its focus, which Qt remembers even while the window is not
    // the active one.
    return button.window()->focusWidget() == &button;
}

void click(ui::TButton& button) {
    QTest::mouseClick(&button, Qt::LeftButton);
}

void pressSpace(ui::TButton& button) {
    // Sends press and release; a Qt button runs its click on the release of Space.
    QTest::keyClick(&button, Qt::Key_Space);
}

Cursor shownCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr ? fromShape(cursor->shape()) : Cursor::Own;
}

Cursor cursorOver(ui::TButton& button) {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // Without an override the button's own cursor counts, so this answers Wait, Arrow or Other but
    // not Own.
    return fromShape(cursor != nullptr ? cursor->shape() : button.cursor().shape());
}

bool answersPing(WindowId window, std::chrono::milliseconds limit) {
    xcb_connection_t* connection = xcb_connect(server().display().c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        // xcb_connect returns an object even when it fails, and that too must be released.
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The answer comes back to the root window, for the clients that select its structure
    // events (Qt sends it so) or redirect its children (a window manager).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const std::uint32_t protocols = ui::internAtom(connection, "WM_PROTOCOLS");
    const std::uint32_t ping = ui::internAtom(connection, "_NET_WM_PING");
    static std::atomic<std::uint32_t> s_serial{1};
    // A new number for each ping, so a late answer to ping 1 is not taken for the answer to ping
    // 2.
    const std::uint32_t serial = s_serial++;

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = serial;  // stands for the timestamp, which the client sends back
    event.data.data32[2] = static_cast<std::uint32_t>(window);
    // With an empty event mask the X server delivers the event to the client that created the
    // window, here the program under test.
    xcb_send_event(connection, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // xcb only buffers requests; unflushed, the ping might never leave and the wait below would
    // run out.
    xcb_flush(connection);

    const Clock::time_point deadline = Clock::now() + limit;
    bool answered = false;
    while (!answered && Clock::now() < deadline) {
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        // The deadline can pass between the loop's test and this line; the time left is held at
        // zero or more because poll takes a negative timeout as waiting for ever.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        ::poll(&readable, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        while (xcb_generic_event_t* received = xcb_poll_for_event(connection)) {
            // The top bit marks an event sent by another client, as the answer is: 161 & 0x7F
            // gives 33, a client message.
            if ((received->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(received);
                answered =
                    answered || (answer->type == protocols && answer->data.data32[0] == ping &&
                                 answer->data.data32[1] == serial);
            }
            std::free(received);
        }
        // On a broken connection poll would keep returning at once, so the loop ends here instead
        // of spinning until the deadline.
        if (xcb_connection_has_error(connection) != 0) {
            break;
        }
    }
    xcb_disconnect(connection);
    return answered;
}

void typeReturnThenAltF4() {
    xdotool({"key", "Return", "alt+F4"});
}

void clickWithMouse(ScreenPoint point) {
    // Move and click go in one command, so the click follows the move; button 1 is the left one.
    xdotool({"mousemove", std::to_string(point.x), std::to_string(point.y), "click", "1"});
}

void clickByMessage(ui::TButton& button) {
    // Queued, so this returns at once and the click runs on the button's thread when that next
    // serves its events.
    QMetaObject::invokeMethod(
        &button, [&button] { button.click(); }, Qt::QueuedConnection);
}

// Answers the boxes from a timer of the window's thread, which the box's own event loop runs.
struct BoxWatch::State {
    // Declared before realBoxes, so it is still alive while the scope that installed it is being
    // undone.
    ui::MessageBoxPresenter boxes;
    std::unique_ptr<ui::ScopedDialogPresenter> realBoxes;
    QTimer timer;
    QWidget* box = nullptr;
    Clock::time_point openedAt;
    std::vector<std::string> texts;
};

BoxWatch::BoxWatch(std::chrono::milliseconds after) : m_state(new State) {
    m_state->realBoxes = std::make_unique<ui::ScopedDialogPresenter>(m_state->boxes);
    State* state = m_state;
    QObject::connect(&state->timer, &QTimer::timeout, [state, after] {
        QWidget* modal = QApplication::activeModalWidget();
        // The time counts from the tick that first sees the box, up to about 20 ms after it
        // opened. With `after` at 100 ms, a box first seen at 20 is answered on the first tick
        // from 120 on.
        if (modal != state->box) {
            state->box = modal;
            state->openedAt = Clock::now();
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Another kind of modal window fails the cast and is left open.
        if (box != nullptr && Clock::now() - state->openedAt >= after) {
            state->texts.push_back(ui::toAnsi(box->text()));
            // Forgotten so that a next box that happens to get the same address starts its own
            // time.
            state->box = nullptr;
            box->done(QMessageBox::Ok);
        }
    });
    state->timer.start(20);
}

BoxWatch::~BoxWatch() {
    delete m_state;
}

const std::vector<std::string>& BoxWatch::textsSeenOpen() const {
    return m_state->texts;
}

// Reads and answers the box from a zero timer, which the box's own event loop runs once the box
// is shown.
struct BoxAnswer::State {
    std::optional<SeenBox> seen;
};

BoxAnswer::BoxAnswer(Key key) : m_state(new State) {
    State* state = m_state;
    // The timer is set before the box exists; it fires once the thread next serves events, which
    // is inside the box's own loop when the box is opened straight after this.
    QTimer::singleShot(0, [state, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // There is no second try: without a visible message box at this moment, seen() stays
        // empty.
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        SeenBox seen{ui::toAnsi(box->windowTitle()), ui::toAnsi(box->text()),
                     box->icon() == QMessageBox::Critical, 0};
        // Hidden buttons are left out, since the count stands for what the operator sees.
        for (const QAbstractButton* button : box->buttons()) {
            seen.buttons += button->isVisible() ? 1 : 0;
        }
        // Stored before the key is pressed, because the key closes the box.
        state->seen = seen;
        switch (key) {
            case Key::Return:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Key::KeypadEnter:
                // Qt has separate codes for the keypad's Enter and for Return, so each is tried as
                // a key of its own.
                QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case Key::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
        }
    });
}

BoxAnswer::~BoxAnswer() {
    delete m_state;
}

const std::optional<SeenBox>& BoxAnswer::seen() const {
    return m_state->seen;
}

}  // namespace uitest::live
