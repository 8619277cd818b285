#pragma once
// The frame a window manager draws around a top-level window, as it reports it in the window's
// _NET_FRAME_EXTENTS property: what lets a window take its outer size and its place from the
// first show instead of correcting them once it is on the screen.

#include <QMargins>
#include <cstdint>
#include <optional>

class QRect;
class QSize;
class QWidget;

namespace ui {

// The frame the window manager will draw around `window` (a created top-level widget not yet
// mapped), asked of it through _NET_REQUEST_FRAME_EXTENTS and waited for a bounded while: no
// margins without an X server or without a window manager (nothing frames the window); nothing
// when the manager does not answer the request, in which case the frame is known only once it
// sets the property by itself (frameExtentsChanged below).
std::optional<QMargins> requestFrameExtents(QWidget& window);

// Whether `message`, an xcb event the window's nativeEvent received, says that the window
// manager set the window's _NET_FRAME_EXTENTS; `extents` is then the frame it reports.
bool frameExtentsChanged(QWidget& window, const void* message, QMargins& extents);

// Places the top-level `window` so that its frame, `outer` in size with `frame` around the
// client area, stands in the middle of `area`. The client area is what is placed: the position
// Qt gives a window before its frame is known is the client's.
void centreInFrame(QWidget& window, const QSize& outer, const QMargins& frame, const QRect& area);

// The size of the frame's borders together.
QSize sizeOf(const QMargins& frame);

}  // namespace ui
