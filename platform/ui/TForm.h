#pragma once
// A top-level window of the program, laid out in fixed pixels: caption, outer size (frame
// included), the button-face colour and the form font, centred on the screen when first shown,
// and its creation handler.
//
// Each window back end declares this class with the same members the program uses; CMake
// picks the back end for the platform (see CMakeLists.txt) and this header follows it.

#if defined(TAVELIN_UI_WIN32)
#include "platform/ui/win32/TForm.h"
#elif defined(TAVELIN_UI_QT)
#include "platform/ui/qt/TForm.h"
#else
#error "No window back end: the target must link tavelin_ui"
#endif
