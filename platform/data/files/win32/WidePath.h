#pragma once
// Path names for the wide ("W") functions of Windows: the driver's UTF-8 as UTF-16, in the
// extended-length form beyond MAX_PATH (os::windowsPath).

#include <string>

#include "platform/os/WindowsPath.h"

namespace files {

inline std::wstring widePath(const std::string& path) {
    return os::windowsPath(path);
}

inline std::string utf8Path(const wchar_t* path) {
    return os::utf8FromWindows(path);
}

}  // namespace files
