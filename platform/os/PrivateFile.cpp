#include "platform/os/PrivateFile.h"

// What both systems' halves share: the gathering of the bytes written; posix/ and win32/
// PrivateFile.cpp create, flush and close the file.

namespace os {

void PrivateFile::write(std::string_view bytes) {
    m_buffer.append(bytes);
    if (m_buffer.size() >= kBufferBytes) {
        flush();
    }
}

}  // namespace os
