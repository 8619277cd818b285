// What File is on every system: ownership of the handle and whole reads and writes made of the
// system's calls, which are in posix/ and win32/.

#include "platform/data/files/File.h"

#include <utility>

#include "platform/text/FileNameText.h"

namespace files {

LinkRefused::LinkRefused(const std::string& path)
    : data::EngineError(
          {"Cannot open file: it is a symbolic link.", "File: " + text::fileNameToCp1252(path)}) {}

File::~File() {
    close();
}

File::File(File&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNoHandle)),
      m_path(std::move(other.m_path)),
      m_syncError(other.m_syncError) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, kNoHandle);
        m_path = std::move(other.m_path);
        m_syncError = other.m_syncError;
    }
    return *this;
}

std::size_t File::readAt(FileOffset offset, void* buffer, std::size_t length) const {
    auto* out = static_cast<char*>(buffer);
    FileCalls& calls = fileCalls();
    std::size_t done = 0;
    while (done < length) {
        const std::int64_t n =
            calls.read(m_handle, out + done, length - done, offset + FileOffset(done));
        if (n < 0) {
            const unsigned long error = lastSystemError();
            if (isInterruption(error)) {
                continue;
            }
            failWithSystemError("Cannot read the file.", error);
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    return done;
}

void File::writeAt(FileOffset offset, const void* buffer, std::size_t length) {
    const auto* in = static_cast<const char*>(buffer);
    FileCalls& calls = fileCalls();
    std::size_t done = 0;
    while (done < length) {
        const std::int64_t n =
            calls.write(m_handle, in + done, length - done, offset + FileOffset(done));
        if (n < 0) {
            const unsigned long error = lastSystemError();
            if (isInterruption(error)) {
                continue;
            }
            failWithSystemError("Cannot write the file.", error);
        }
        if (n == 0) {
            fail("Cannot write the file.", "the system wrote nothing");
        }
        done += std::size_t(n);
    }
}

}  // namespace files
