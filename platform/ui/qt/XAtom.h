#pragma once
// The window layer's own conversations with the X server (the window manager's close request,
// the input fence, the frame) and the tests that speak to it: the connection Qt speaks on, and
// an X atom by its name.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace ui {

// The X connection of the Qt application; null on a platform other than X (offscreen).
xcb_connection_t* qtXConnection();

// An X atom by its name, as the X server knows it (made when it does not exist yet); 0 when the
// server did not answer.
std::uint32_t internAtom(xcb_connection_t* connection, const char* name);

// The values of a window's property of 32-bit items (CARDINAL, ATOM, WINDOW) of `type`; empty
// when it is not set.
std::vector<std::uint32_t> property32(xcb_connection_t* connection, xcb_window_t window,
                                      std::uint32_t property, std::uint32_t type);

}  // namespace ui
