#include "platform/ui/qt/InputDiscard.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace ui {
namespace {

xcb_connection_t* xConnection() {
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        return x11->connection();
    }
    return nullptr;
}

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
    if (xcb_connection_t* connection = xConnection()) {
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
    xcb_connection_t* connection = xConnection();
    if (connection == nullptr) {
        return;  // no X server (the offscreen platform): no input to throw away
    }
    // A round trip: every event the server sent before its reply is in the connection's queue.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    m_discarding = true;
    m_deferredClose.holdBackAll(true);
    QCoreApplication::processEvents();
    m_deferredClose.holdBackAll(false);
    m_discarding = false;
}

bool InputDiscard::nativeEventFilter(const QByteArray& eventType, void* message,
                                     qintptr* /*result*/) {
    return m_discarding && eventType == "xcb_generic_event_t" &&
           isInput(static_cast<const xcb_generic_event_t*>(message), m_inputExtension);
}

}  // namespace ui
