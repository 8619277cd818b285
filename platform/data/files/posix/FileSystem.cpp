/*
 * Gives the POSIX path separators, a path conversion that changes nothing, and a file's
 * modification time as local-time text, or kUnknownTime when either system call fails.
 */
#include "platform/data/files/FileSystem.h"

#include <sys/stat.h>

#include <ctime>

#include "platform/data/files/FileTexts.h"

namespace files {

const char kPathSeparator = '/';
const std::string_view kPathSeparators = "/";

std::string nativePath(std::string path) {
    return path;
}

std::string modificationTime(const std::string& path) {
    struct stat info {};
    std::tm local{};
    if (::stat(path.c_str(), &info) != 0 || !::localtime_r(&info.st_mtime, &local)) {
        return texts::kUnknownTime;
    }
    char text[32];
    // strftime returns the length written, 19 for a four-digit year.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local));
}

}  // namespace files
