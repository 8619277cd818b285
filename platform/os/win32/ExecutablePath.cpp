#include "platform/os/ExecutablePath.h"

#include <windows.h>

#include <system_error>

#include "platform/os/WindowsPath.h"

namespace os {

std::string executablePath() {
    // The wide call gives paths of any length (the ANSI one none past MAX_PATH, and only the
    // letters of the ANSI code page).
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "Cannot tell where the program's file is");
        }
        if (length < path.size()) {  // a cut path fills the buffer exactly
            path.resize(length);
            return utf8FromWindows(path);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace os
