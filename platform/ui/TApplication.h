#pragma once
// The application object: title, application-wide cursor, the windows it owns, the event loop
// and the general error report. One exists at a time; application() reaches it.
//
// Each window back end declares this class with the same members the program uses; CMake
// picks the back end for the platform (see CMakeLists.txt) and this header follows it.

#if defined(TAVELIN_UI_WIN32)
#include "platform/ui/win32/TApplication.h"
#elif defined(TAVELIN_UI_QT)
#include "platform/ui/qt/TApplication.h"
#else
#error "No window back end: the target must link tavelin_ui"
#endif
