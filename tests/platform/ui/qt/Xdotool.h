#pragma once
// Real keyboard and mouse input on the test's X server, through the XTest extension: runs
// xdotool with `arguments` (on $DISPLAY) and waits for it.

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace uitest {

inline void xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    if (::posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) == 0) {
        ::waitpid(child, nullptr, 0);
    }
}

}  // namespace uitest
