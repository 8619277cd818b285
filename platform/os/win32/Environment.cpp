#include "platform/os/Environment.h"

#include <cstdlib>
#include <string_view>

#include "platform/os/WindowsPath.h"

namespace os {

std::optional<std::string> environmentVariable(const char* name) {
    const std::wstring wideName(name, name + std::string_view(name).size());
    const wchar_t* value = _wgetenv(wideName.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return utf8FromWindows(value);
}

}  // namespace os
