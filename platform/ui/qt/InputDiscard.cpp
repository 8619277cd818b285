#include "platform/ui/qt/InputDiscard.h"

#include "platform/ui/qt/XAtom.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ui {
namespace {

std::uint8_t inputExtensionOpcode(xcb_connection_t* connection) {
    constexpr const char* kName = "XInputExtension";
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        connection,
        xcb_query_extension(connection, static_cast<std::uint16_t>(std::strlen(kName)), kName),
        nullptr);
    const std::uint8_t opcode = reply != nullptr && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return opcode;
}

// The events Qt itself counts as the operator's input: the core protocol's keys, buttons,
// motion and crossing, and any event of the X Input extension (Qt's mouse and touch).
bool isInput(const xcb_generic_event_t* event, std::uint8_t inputExtension) {
    switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            return true;
        case XCB_GE_GENERIC:
            return inputExtension != 0 &&
                   reinterpret_cast<const xcb_ge_generic_event_t*>(event)->extension ==
                       inputExtension;
        default:
            return false;
    }
}

}  // namespace

InputDiscard::InputDiscard(DeferredClose& deferredClose) : m_deferredClose(deferredClose) {
    if (xcb_connection_t* connection = qtXConnection()) {
        m_inputExtension = inputExtensionOpcode(connection);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

InputDiscard::~InputDiscard() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

void InputDiscard::discardQueuedInput() {
    xcb_connection_t* connection = qtXConnection();
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto own = std::find_if(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->internalWinId() != 0;
    });
    if (connection == nullptr || own == windows.end()) {
        return;  // no X server (the offscreen platform) or no window: no input to throw away
    }
    // A fence: a message the X server sends this program after every event it has sent up to
    // now, input included. Qt reads the connection on a thread of its own, so the queue is served
    // until the fence has come through it.
    if (m_fenceAtom == 0) {
        m_fenceAtom = internAtom(connection, "_TAVELIN_INPUT_FENCE");
    }
    const auto window = static_cast<xcb_window_t>((*own)->internalWinId());
    xcb_client_message_event_t fence{};
    fence.response_type = XCB_CLIENT_MESSAGE;
    fence.format = 32;
    fence.window = window;
    fence.type = m_fenceAtom;
    fence.data.data32[0] = ++m_fenceSerial;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&fence));
    xcb_flush(connection);

    m_discarding = true;
    m_fenceSeen = false;
    m_deferredClose.holdBackAll(true);
    // Bounded: a fence lost with a broken connection must not hold the program.
    const QDeadlineTimer deadline(kMostFenceWaitMs);
    while (!m_fenceSeen && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    m_deferredClose.holdBackAll(false);
    m_discarding = false;
}

bool InputDiscard::nativeEventFilter(const QByteArray& eventType, void* message,
                                     qintptr* /*result*/) {
    if (!m_discarding || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type == m_fenceAtom && client->data.data32[0] == m_fenceSerial) {
            m_fenceSeen = true;
            return true;
        }
        return false;
    }
    return isInput(event, m_inputExtension);
}

}  // namespace ui
