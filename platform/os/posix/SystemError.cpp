// The C library's error text: strerror_r answers in the language of LC_MESSAGES and the
// encoding of LC_CTYPE (nl_langinfo(CODESET)); iconv takes it to UTF-8, and the text layer to
// Windows-1252.

#include "platform/os/SystemError.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/text/AsciiCase.h"
#include "platform/text/FileNameText.h"

namespace os {
namespace {

// strerror_r is the GNU one (returns the text) or the XSI one (fills the buffer, returns 0).
[[maybe_unused]] const char* chosenText(const char* result, const char*) {
    return result;
}
[[maybe_unused]] const char* chosenText(int result, const char* buffer) {
    return result == 0 ? buffer : nullptr;
}

bool isUtf8(std::string_view codeset) {
    return text::equalsIgnoringAsciiCase(codeset, "UTF-8") ||
           text::equalsIgnoringAsciiCase(codeset, "UTF8");
}

// `localeText` re-encoded from `codeset` into `utf8`; false when iconv cannot.
bool toUtf8(std::string_view localeText, const char* codeset, std::string& utf8) {
    const iconv_t converter = ::iconv_open("UTF-8", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    const std::unique_ptr<void, int (*)(iconv_t)> closer(converter, &::iconv_close);
    std::string in(localeText);
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    std::string out(in.size() * 4 + 4, '\0');  // no single-byte character needs more than four
    char* outPointer = out.data();
    std::size_t outLeft = out.size();
    if (::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == std::size_t(-1)) {
        return false;
    }
    out.resize(out.size() - outLeft);
    utf8 = std::move(out);
    return true;
}

}  // namespace

std::string localeTextToCp1252(std::string_view localeText) {
    const char* codeset = ::nl_langinfo(CODESET);
    std::string utf8;
    if (codeset == nullptr || isUtf8(codeset) || !toUtf8(localeText, codeset, utf8)) {
        // UTF-8 already, or an encoding iconv does not know: the bytes as they are (those
        // that are not UTF-8 are kept, so the reason is never lost).
        utf8 = std::string(localeText);
    }
    // The file-name rule is the one for any system text: '?' where Windows-1252 has no
    // character, bytes that are not UTF-8 kept.
    return text::fileNameToCp1252(utf8);
}

std::string systemErrorText(SystemErrorCode code, std::string_view /*insert*/) {
    char buffer[256] = {};
    const char* description = chosenText(::strerror_r(code, buffer, sizeof buffer), buffer);
    if (description == nullptr || *description == '\0') {
        return "error " + std::to_string(code);
    }
    return localeTextToCp1252(description);
}

std::string cLibraryErrorText(int error) {
    return systemErrorText(error);
}

}  // namespace os
