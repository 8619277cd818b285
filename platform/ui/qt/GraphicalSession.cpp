// A graphical session on Linux: an X server that accepts a connection on DISPLAY, or a Wayland
// compositor named by WAYLAND_DISPLAY when QT_QPA_PLATFORM asks for Wayland. QT_QPA_PLATFORM names
// the platform when it is set (the offscreen one needs no session); xcb is the default platform
// otherwise.

#include "platform/ui/GraphicalSession.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace ui {

namespace {

std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool xServerAnswers(std::string_view display) {
    if (display.empty()) {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(std::string(display).c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace

std::optional<std::string> missingGraphicalSession() {
    const std::string_view platform = variable("QT_QPA_PLATFORM");
    const std::string_view display = variable("DISPLAY");
    const std::string_view wayland = variable("WAYLAND_DISPLAY");
    const bool wantsX = platform.empty() || platform.starts_with("xcb");
    const bool wantsWayland = platform.starts_with("wayland");
    if ((!wantsX && !wantsWayland) || (wantsWayland && !wayland.empty()) ||
        (wantsX && xServerAnswers(display))) {
        return std::nullopt;
    }
    // Written to a terminal: UTF-8, as Linux terminals read it.
    const std::string shown(display);
    const std::string portuguese =
        display.empty() ? "DISPLAY não está definida" : "a tela '" + shown + "' não responde";
    const std::string english =
        display.empty() ? "DISPLAY is not set" : "the display '" + shown + "' does not answer";
    return "Tavelin precisa de uma sessão gráfica para abrir sua janela (" + portuguese +
           "): inicie-o pelo menu da área de trabalho ou num terminal dessa sessão.\n"
           "Tavelin needs a graphical session to open its window (" +
           english + "): start it from the desktop menu or from a terminal in that session.\n";
}

}  // namespace ui
