#pragma once
// The application-wide cursor as the Win32 window procedures see it.

#include <windows.h>

namespace ui {

// The cursor that replaces every control's own over the application's windows, or nullptr when
// each control shows its own. The window procedures answer WM_SETCURSOR with it.
HCURSOR overrideCursor();

}  // namespace ui
