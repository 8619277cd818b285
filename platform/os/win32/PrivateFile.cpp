// PrivateFile on Windows: CreateFileW with CREATE_NEW, which fails on any entry of that name, a
// reparse point (a symbolic link, a junction) included, and never goes through one. No security
// descriptor is given, so the file takes the permissions its folder passes on to new files:
// the folder decides who may read the report, as it decides for everything else kept there.

#include "platform/os/PrivateFile.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "platform/os/SystemError.h"
#include "platform/text/FileNameText.h"
#include "platform/text/Utf16.h"

namespace os {
namespace {

std::wstring widePath(const std::string& path) {
    const std::u16string units = text::utf8ToUtf16(path);
    return std::wstring(units.begin(), units.end());
}

[[noreturn]] void fail(const char* what, const std::string& path, DWORD error) {
    throw std::runtime_error(std::string(what) + "\nArquivo: " + text::fileNameToCp1252(path) +
                             "\n" + systemErrorText(error));
}

}  // namespace

PrivateFile::PrivateFile(std::string path) : m_path(std::move(path)) {
    // Not shared while it is written; the default security attributes also keep the handle
    // out of any child process.
    const HANDLE handle =
        CreateFileW(widePath(m_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail("N\xE3o foi poss\xEDvel criar o arquivo.", m_path, GetLastError());
    }
    m_handle = handle;
    m_buffer.reserve(kBufferBytes);
}

PrivateFile::~PrivateFile() {
    if (!m_closed) {
        if (m_handle != nullptr) {
            CloseHandle(m_handle);
        }
        DeleteFileW(widePath(m_path).c_str());
    }
}

void PrivateFile::flush() {
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const DWORD length = DWORD(std::min<std::size_t>(m_buffer.size() - done, 1U << 30));
        DWORD written = 0;
        if (!WriteFile(m_handle, m_buffer.data() + done, length, &written, nullptr)) {
            fail("N\xE3o foi poss\xEDvel gravar o arquivo.", m_path, GetLastError());
        }
        done += written;
    }
    m_buffer.clear();
}

void PrivateFile::close() {
    flush();
    if (!FlushFileBuffers(m_handle)) {
        fail("N\xE3o foi poss\xEDvel gravar o arquivo.", m_path, GetLastError());
    }
    const HANDLE handle = m_handle;
    m_handle = nullptr;
    if (!CloseHandle(handle)) {
        fail("N\xE3o foi poss\xEDvel gravar o arquivo.", m_path, GetLastError());
    }
    m_closed = true;
}

}  // namespace os
