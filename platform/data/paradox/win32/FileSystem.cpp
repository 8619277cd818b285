#include "platform/data/paradox/FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/data/Errors.h"
#include "platform/data/paradox/win32/SystemError.h"
#include "platform/data/paradox/win32/WidePath.h"
#include "platform/text/FileNameText.h"

namespace paradox {

// Windows takes '/' as well, but its own programs, and so the operator, write '\'.
const char kPathSeparator = '\\';
const std::string_view kPathSeparators = "\\/";

std::string nativePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool isDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> listDirectory(const std::string& directory) {
    WIN32_FIND_DATAW entry{};
    const std::wstring pattern = widePath(directory + "\\*");
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw data::EngineError({"Cannot read the directory.",
                                 "Directory: " + text::fileNameToCp1252(directory),
                                 "Reason: " + systemErrorText(error)});
    }
    const std::unique_ptr<void, BOOL (*)(HANDLE)> closer(search, FindClose);
    std::vector<std::string> names;
    do {
        names.push_back(utf8Path(entry.cFileName));
    } while (FindNextFileW(search, &entry));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
        throw data::EngineError({"Cannot read the directory.",
                                 "Directory: " + text::fileNameToCp1252(directory),
                                 "Reason: " + systemErrorText(error)});
    }
    return names;
}

std::string modificationTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    FILETIME local{};
    SYSTEMTIME time{};
    if (!GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &info) ||
        !FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) ||
        !FileTimeToSystemTime(&local, &time)) {
        return "unknown";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

}  // namespace paradox
