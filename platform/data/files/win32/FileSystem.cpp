/*
 * Gives the Windows path separators, turns '/' into '\' in a path, and formats a file's last write
 * time as local-time text.
 */
#include "platform/data/files/FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/data/files/FileTexts.h"
#include "platform/data/files/win32/WidePath.h"

namespace files {

// Windows takes '/' as well, but its own programs, and so the operator, write '\'.
const char kPathSeparator = '\\';
const std::string_view kPathSeparators = "\\/";

std::string nativePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string modificationTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    FILETIME local{};
    SYSTEMTIME time{};
    // The stored time is UTC and FileTimeToSystemTime only splits it into fields, so the shift to
    // local time comes first; a failure at any step gives kUnknownTime.
    if (!GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &info) ||
        !FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) ||
        !FileTimeToSystemTime(&local, &time)) {
        return texts::kUnknownTime;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

}  // namespace files
