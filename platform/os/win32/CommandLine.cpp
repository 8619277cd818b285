#include "platform/os/CommandLine.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <stdexcept>

#include "platform/os/SystemError.h"
#include "platform/os/WindowsPath.h"

namespace os {

// CommandLineToArgvW splits by the rules main()'s arguments follow; only the encoding differs.
std::vector<std::string> commandLineArguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    wchar_t** const split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (split == nullptr) {
        throw std::runtime_error(
            systemError("N\xE3o foi poss\xEDvel ler a linha de comando.", GetLastError()));
    }
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> freer(split, &LocalFree);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8FromWindows(split[i]));
    }
    return arguments;
}

}  // namespace os
