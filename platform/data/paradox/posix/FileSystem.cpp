#include "platform/data/paradox/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/data/Errors.h"
#include "platform/text/FileNameText.h"

namespace paradox {

const char kPathSeparator = '/';
const std::string_view kPathSeparators = "/";

std::string nativePath(std::string path) {
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> listDirectory(const std::string& directory) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir) {
        throw data::EngineError({"Cannot read the directory.",
                                 "Directory: " + text::fileNameToCp1252(directory),
                                 std::string("Reason: ") + std::strerror(errno)});
    }
    std::vector<std::string> names;
    for (;;) {
        // readdir returns nothing both at the end and on a failure; only errno tells them
        // apart, and a listing cut short must never read as complete.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            break;
        }
        names.emplace_back(entry->d_name);
    }
    if (errno != 0) {
        throw data::EngineError({"Cannot read the directory.",
                                 "Directory: " + text::fileNameToCp1252(directory),
                                 std::string("Reason: ") + std::strerror(errno)});
    }
    return names;
}

std::string modificationTime(const std::string& path) {
    struct stat info {};
    std::tm local{};
    if (::stat(path.c_str(), &info) != 0 || !::localtime_r(&info.st_mtime, &local)) {
        return "unknown";
    }
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local));
}

}  // namespace paradox
