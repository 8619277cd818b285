#pragma once
// An X atom by its name, as the X server knows it (made when it does not exist yet); 0 when the
// server did not answer. For the window layer's own conversations with the X server (the
// window manager's close request, the input fence) and for the tests that speak to it.

#include <xcb/xcb.h>

#include <cstdint>

namespace ui {

std::uint32_t internAtom(xcb_connection_t* connection, const char* name);

}  // namespace ui
