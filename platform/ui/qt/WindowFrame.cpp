#include "platform/ui/qt/WindowFrame.h"

#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/ui/qt/XAtom.h"

namespace ui {

namespace {

// How long a window manager that announces the request is given to answer it: it does so as
// soon as it reads it (a millisecond or two), so this bounds only a manager that has stopped
// answering, or a machine so busy that the window would be late anyway.
constexpr int kAnswerMilliseconds = 2000;

xcb_window_t rootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The frame in _NET_FRAME_EXTENTS (left, right, top, bottom), when set.
std::optional<QMargins> readExtents(xcb_connection_t* connection, xcb_window_t window,
                                    std::uint32_t extentsAtom) {
    const std::vector<std::uint32_t> values =
        property32(connection, window, extentsAtom, XCB_ATOM_CARDINAL);
    if (values.size() != 4) {
        return std::nullopt;
    }
    return QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]),
                    static_cast<int>(values[1]), static_cast<int>(values[3]));
}

// Whether an EWMH window manager runs (its check window is named on the root) and lists `atom`
// among what it supports.
enum class Manager { None, WithoutRequest, WithRequest };
Manager windowManager(xcb_connection_t* connection, std::uint32_t requestAtom) {
    const xcb_window_t root = rootOf(connection);
    if (property32(connection, root, internAtom(connection, "_NET_SUPPORTING_WM_CHECK"),
                   XCB_ATOM_WINDOW)
            .empty()) {
        return Manager::None;
    }
    for (const std::uint32_t supported :
         property32(connection, root, internAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM)) {
        if (supported == requestAtom) {
            return Manager::WithRequest;
        }
    }
    return Manager::WithoutRequest;
}

}  // namespace

std::optional<QMargins> requestFrameExtents(QWidget& window) {
    xcb_connection_t* connection = qtXConnection();
    if (connection == nullptr) {
        // Not on X: a platform that draws frames itself (the offscreen one) knows them already.
        return window.windowHandle() != nullptr ? window.windowHandle()->frameMargins()
                                                : QMargins();
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::uint32_t requestAtom = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const std::uint32_t extentsAtom = internAtom(connection, "_NET_FRAME_EXTENTS");
    switch (windowManager(connection, requestAtom)) {
        case Manager::None:
            return QMargins();
        case Manager::WithoutRequest:
            return std::nullopt;
        case Manager::WithRequest:
            break;
    }
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = requestAtom;
    xcb_send_event(connection, 0, rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    // The answer is the property set on the window; Qt's connection also receives its
    // PropertyNotify, which is left to Qt (its own frame margins follow it).
    const QDeadlineTimer deadline(kAnswerMilliseconds);
    while (true) {
        if (const std::optional<QMargins> extents = readExtents(connection, id, extentsAtom)) {
            return extents;
        }
        if (deadline.hasExpired() || xcb_connection_has_error(connection) != 0) {
            return std::nullopt;
        }
        QThread::msleep(1);
    }
}

void centreInFrame(QWidget& window, const QSize& outer, const QMargins& frame, const QRect& area) {
    QRect placed(QPoint(), outer);
    placed.moveCenter(area.center());
    window.setGeometry(placed - frame);
}

QSize sizeOf(const QMargins& frame) {
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

bool frameExtentsChanged(QWidget& window, const void* message, QMargins& extents) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    xcb_connection_t* connection = qtXConnection();
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (connection == nullptr || notify->state != XCB_PROPERTY_NEW_VALUE ||
        notify->window != static_cast<xcb_window_t>(window.internalWinId())) {
        return false;
    }
    const std::uint32_t extentsAtom = internAtom(connection, "_NET_FRAME_EXTENTS");
    if (notify->atom != extentsAtom) {
        return false;
    }
    const std::optional<QMargins> read = readExtents(connection, notify->window, extentsAtom);
    if (!read) {
        return false;
    }
    extents = *read;
    return true;
}

}  // namespace ui
