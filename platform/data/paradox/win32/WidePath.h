#pragma once
// Path names for the wide ("W") functions of Windows: the driver's UTF-8 as UTF-16.

#include <string>

#include "platform/text/Utf16.h"

namespace paradox {

inline std::wstring widePath(const std::string& path) {
    const std::u16string units = text::utf8ToUtf16(path);
    return std::wstring(units.begin(), units.end());
}

inline std::string utf8Path(const wchar_t* path) {
    const std::wstring wide(path);
    return text::utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace paradox
