// Windows' error text: FormatMessageW gives it in UTF-16 in the user's language; the text layer
// takes it through UTF-8 to Windows-1252.

#include "platform/os/SystemError.h"

#include <windows.h>

#include <system_error>

#include "platform/text/FileNameText.h"
#include "platform/text/Utf16.h"

namespace os {

std::string systemErrorText(SystemErrorCode code, std::string_view insert) {
    wchar_t* wide = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
    std::u16string units;
    if (length > 0) {
        units.assign(reinterpret_cast<const char16_t*>(wide), length);
    }
    LocalFree(wide);
    while (!units.empty() &&
           (units.back() == u'\n' || units.back() == u'\r' || units.back() == u' ')) {
        units.pop_back();
    }
    if (units.empty()) {
        return "error " + std::to_string(code);
    }
    // The file-name rule is the one for any system text: '?' where Windows-1252 has no
    // character.
    return withInserts(text::fileNameToCp1252(text::utf16ToUtf8(units)), insert);
}

std::string cLibraryErrorText(int error) {
    return text::fileNameToCp1252(std::generic_category().message(error));
}

}  // namespace os
