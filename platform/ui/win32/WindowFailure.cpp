/*
 * Joins the failed item, the thread's last Win32 error and fixed advice into one message.
 */
#include "platform/ui/win32/WindowFailure.h"

#include <windows.h>

#include "platform/os/SystemError.h"

namespace ui {

std::string windowFailure(std::string_view what) {
    // Taken before the strings are built, since their allocations may overwrite the error code.
    const DWORD error = GetLastError();
    return os::systemError("N\xE3o foi poss\xEDvel criar " + std::string(what) + ".", error) +
           "\nFeche outros programas abertos e abra o Tavelin de novo; se o erro voltar, avise o "
           "suporte.";
}

}  // namespace ui
