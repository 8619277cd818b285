#include "platform/os/OpenDocument.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>

#include "platform/os/SystemError.h"
#include "platform/text/FileNameText.h"

extern char** environ;

namespace os {

void openDocument(const std::string& path) {
    // xdg-open hands the file to the desktop's program and returns; it is waited for so that
    // no zombie is left, and its failure is reported.
    std::string program = "xdg-open";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        throw std::runtime_error(
            "N\xE3o foi poss\xEDvel abrir o relat\xF3rio.\n"
            "xdg-open: " +
            systemErrorText(error));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return;  // already reaped elsewhere: nothing more to learn about it
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(
            "N\xE3o foi poss\xEDvel abrir o relat\xF3rio.\n"
            "Arquivo: " +
            text::fileNameToCp1252(path));
    }
}

}  // namespace os
