#include "platform/os/OpenDocument.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <stdexcept>

#include "platform/os/SystemError.h"
#include "platform/os/WindowsPath.h"
#include "platform/text/FileNameText.h"
#include "platform/text/Utf16.h"

namespace os {
namespace {

// The shell may hand the file over through COM: the thread joins a single-threaded apartment
// for the call, as the shell asks, and leaves it afterwards. A thread already in another
// apartment stays in it.
class ComApartment {
  public:
    ComApartment()
        : m_joined(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (m_joined) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool m_joined;
};

}  // namespace

void openDocument(const std::string& relativePath) {
    // Named whole, in the message and to the shell: a folder given relative to the working
    // directory means nothing to the operator reading the box.
    const std::string path = absolutePath(relativePath);
    const std::u16string units = text::utf8ToUtf16(path);
    const std::wstring file(units.begin(), units.end());
    const ComApartment apartment;
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // No dialog of the shell's own: a failure is reported as the program reports errors. The
    // program may end right after the call, so the shell finishes handing the file over (also
    // by DDE or COM) before it returns.
    request.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    request.lpVerb = L"open";
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request)) {
        const DWORD error = GetLastError();
        throw std::runtime_error(
            "N\xE3o foi poss\xEDvel abrir o relat\xF3rio.\n"
            "Arquivo: " +
            text::fileNameToCp1252(path) + "\n" +
            systemErrorText(error, text::fileNameToCp1252(path)));
    }
}

}  // namespace os
