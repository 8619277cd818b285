#include "platform/ui/qt/DeferredClose.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace ui {
namespace {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return 0;
    }
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

DeferredClose::DeferredClose() {
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) {
            m_protocolsAtom = internAtom(connection, "WM_PROTOCOLS");
            m_deleteWindowAtom = internAtom(connection, "WM_DELETE_WINDOW");
        }
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DeferredClose::~DeferredClose() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

bool DeferredClose::nativeEventFilter(const QByteArray& eventType, void* message,
                                      qintptr* /*result*/) {
    if (m_deleteWindowAtom == 0 || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->type != m_protocolsAtom ||
        client->data.data32[0] != m_deleteWindowAtom) {
        return false;
    }
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr && !m_holdingAll) {
        return false;  // Qt delivers it as a close event now
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->internalWinId() == client->window && widget->windowHandle() != modal) {
            m_pending = widget;
        }
    }
    return m_holdingAll;
}

void DeferredClose::closePending() {
    if (m_pending && QGuiApplication::modalWindow() == nullptr) {
        QPointer<QWidget> window = m_pending;
        m_pending.clear();
        window->close();
    }
}

}  // namespace ui
