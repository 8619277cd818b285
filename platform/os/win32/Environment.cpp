#include "platform/os/Environment.h"

#include <cstdlib>
#include <string_view>

#include "platform/text/Utf16.h"

namespace os {

std::optional<std::string> environmentVariable(const char* name) {
    const std::wstring wideName(name, name + std::string_view(name).size());
    const wchar_t* value = _wgetenv(wideName.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::wstring_view units(value);
    return text::utf16ToUtf8(std::u16string(units.begin(), units.end()));
}

}  // namespace os
