#pragma once
// A reparenting window manager (openbox) on an X server of the test's own, and what the tests
// read of the frames it draws: a window's outer geometry as the operator sees it, the frame
// included, from the X server rather than from Qt. Empty (no display) when Xvfb or openbox is
// not installed.

#include <xcb/xcb.h>

#include <QRect>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/qt/XAtom.h"
#include "tests/platform/ui/qt/XServer.h"

namespace uitest {

class WindowManager {
  public:
    WindowManager() {
        if (m_server.display().empty() || std::system("command -v openbox >/dev/null") != 0) {
            return;
        }
        m_installed = true;
        m_connection = xcb_connect(m_server.display().c_str(), nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::string display = "DISPLAY=" + m_server.display();
        const char* argv[] = {"openbox", "--sm-disable", nullptr};
        const char* env[] = {display.c_str(), "HOME=/nonexistent", nullptr};
        if (::posix_spawnp(&m_pid, "openbox", nullptr, nullptr, const_cast<char**>(argv),
                           const_cast<char**>(env)) != 0) {
            m_pid = -1;
            return;
        }
        // Ready once it names its check window on the root and answers a request.
        const std::uint32_t check = atom("_NET_SUPPORTING_WM_CHECK");
        if (waitFor([&] { return !property(m_root, check, XCB_ATOM_WINDOW).empty(); }) &&
            sync(nullptr)) {
            m_display = m_server.display();
        }
    }
    ~WindowManager() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_connection != nullptr) {
            xcb_disconnect(m_connection);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether Xvfb and openbox are installed.
    bool installed() const { return m_installed; }
    // The display the manager runs on; empty when it could not be started or is not installed.
    const std::string& display() const { return m_display; }

    std::uint32_t atom(const char* name) { return ui::internAtom(m_connection, name); }

    // The 32-bit values of a window's property.
    std::vector<std::uint32_t> property(xcb_window_t window, std::uint32_t name,
                                        std::uint32_t type) {
        return ui::property32(m_connection, window, name, type);
    }

    // The window's geometry with the manager's frame around it, once it is on the screen in a
    // frame; nothing before.
    std::optional<QRect> outerGeometry(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable =
            attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        const std::vector<std::uint32_t> extents =
            property(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        std::optional<QRect> outer;
        if (viewable && extents.size() == 4 && geometry != nullptr && origin != nullptr) {
            const int left = static_cast<int>(extents[0]);
            const int right = static_cast<int>(extents[1]);
            const int top = static_cast<int>(extents[2]);
            const int bottom = static_cast<int>(extents[3]);
            outer = QRect(origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
                          geometry->height + top + bottom);
        }
        std::free(geometry);
        std::free(origin);
        return outer;
    }

    // Returns once the manager has acted on every request made before the call, by the program
    // (its connection, when given, is flushed and synced first) and by the operator: it answers
    // requests in order, and this one is answered on a window of the test's own. Whether it
    // answered within the bound.
    bool sync(xcb_connection_t* program) {
        if (program != nullptr) {
            std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
        }
        const xcb_window_t probe = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = probe;
        request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        const std::uint32_t extents = atom("_NET_FRAME_EXTENTS");
        // Sent again every tenth of a second: a manager that has only just started may not yet
        // listen on the root, and the request is then lost.
        int polls = 0;
        const bool answered = waitFor([&] {
            if (polls++ % 20 == 0) {
                xcb_send_event(
                    m_connection, 0, m_root,
                    XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                    reinterpret_cast<const char*>(&request));
                xcb_flush(m_connection);
            }
            return !property(probe, extents, XCB_ATOM_CARDINAL).empty();
        });
        xcb_destroy_window(m_connection, probe);
        xcb_flush(m_connection);
        return answered;
    }

  private:
    // Waits up to ten seconds (a machine busy with other work may be slow) until `state` holds.
    template <typename State>
    static bool waitFor(State state) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!state()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    XServer m_server;
    bool m_installed = false;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    pid_t m_pid = -1;
};

}  // namespace uitest
