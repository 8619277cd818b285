// What the file system layer is on every system: the checks and listings made of the calls of

// FileCalls, whose system halves are in posix/ and win32/.

#include "platform/data/files/FileSystem.h"
#include "platform/data/files/FileTexts.h"

#include "platform/data/Errors.h"
#include "platform/data/files/File.h"
#include "platform/data/files/FileCalls.h"
#include "platform/os/SystemError.h"
#include "platform/text/FileNameText.h"

namespace files {

bool isDirectory(const std::string& path) {
    FileStatus status;
    return fileCalls().stat(path, status) == 0 && status.directory;
}

std::vector<std::string> listDirectory(const std::string& directory) {
    const auto fail = [&](unsigned long error) {
        return data::EngineError(
            {texts::kCannotReadDirectory, texts::directoryLine(text::fileNameToCp1252(directory)),
             data::reasonLine(os::systemErrorText(os::SystemErrorCode(error)))});
    };
    FileCalls& calls = fileCalls();
    const DirectoryHandle listing = calls.openDirectory(directory);
    if (!listing) {
        throw fail(File::lastSystemError());
    }
    struct Close {
        FileCalls& calls;
        DirectoryHandle listing;
        ~Close() { calls.closeDirectory(listing); }
    } const closeAtEnd{calls, listing};
    std::vector<std::string> names;
    std::string name;
    int read = 0;
    while ((read = calls.readDirectory(listing, name)) > 0) {
        names.push_back(name);
    }
    // A listing cut short must never read as complete.
    if (read < 0) {
        throw fail(File::lastSystemError());
    }
    return names;
}

}  // namespace files
