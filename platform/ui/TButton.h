#pragma once
// A push button on a window: caption, pixel bounds in the window's client area and a click
// handler. A mouse click, Space, or Enter while it has the focus clicks it.
//
// Each window back end declares this class with the same members the program uses; CMake
// picks the back end for the platform (see CMakeLists.txt) and this header follows it.

#if defined(TAVELIN_UI_WIN32)
#include "platform/ui/win32/TButton.h"
#elif defined(TAVELIN_UI_QT)
#include "platform/ui/qt/TButton.h"
#else
#error "No window back end: the target must link tavelin_ui"
#endif
