// A close request from the window system (the window manager's close button) against a real X
// server: the test starts its own Xvfb and sends WM_DELETE_WINDOW as a window manager does. Skips
// when Xvfb is not installed.

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/DialogPresenter.h"
#include "platform/ui/ShowMessage.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"
#include "platform/ui/qt/MessageBoxPresenter.h"
#include "platform/ui/qt/XAtom.h"
#include "tests/platform/ui/qt/XServer.h"

namespace {

using uitest::XServer;

int g_argc = 1;
char g_programName[] = "close-request-test";
char* g_argv[] = {g_programName, nullptr};

// What a window manager sends when the operator presses a window's close button.
void sendCloseRequest(const std::string& display, std::uint32_t window) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = ui::internAtom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = ui::internAtom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // A round trip, so that the server has sent the event before this connection goes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

class CloseRequest : public testing::Test {
  protected:
    static void SetUpTestSuite() { s_server = new XServer(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        if (s_server->display().empty()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
        ::setenv("DISPLAY", s_server->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    static XServer* s_server;
};

XServer* CloseRequest::s_server = nullptr;

// Answers each modal dialog shortly after it opens, as the operator pressing OK.
void answerDialogsSoon(QObject* owner) {
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->close();
        }
    });
    timer->start(400);
}

TEST_F(CloseRequest, MadeDuringAPassTakesEffectOnceThePassAndItsBoxAreDone) {
    ui::TApplication app(g_argc, g_argv);
    ui::MessageBoxPresenter boxes;
    const ui::ScopedDialogPresenter realBoxes(boxes);
    ui::TForm form;
    ui::TButton button(&form);
    bool passDone = false;
    button.setOnClick([&](ui::TObject*) {
        // The request reaches the window system while the handler runs.
        sendCloseRequest(s_server->display(), static_cast<std::uint32_t>(form.winId()));
        ::usleep(200 * 1000);
        passDone = true;
        ui::ShowMessage("Processo realizado com sucesso");
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    answerDialogsSoon(&form);

    button.click();
    EXPECT_TRUE(passDone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 10000))
        << "the close request was lost";
}

TEST_F(CloseRequest, MadeWhileIdleClosesTheWindowAtOnce) {
    ui::TApplication app(g_argc, g_argv);
    ui::TForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    sendCloseRequest(s_server->display(), static_cast<std::uint32_t>(form.winId()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
}

}  // namespace
