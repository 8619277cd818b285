#pragma once
// Showing a file to the user with the desktop's program for its kind (a web page in the default
// browser): xdg-open on Linux, the shell's "open" on Windows.

#include <string>

namespace os {

// Starts the desktop's program for `path` without waiting for it. Throws std::runtime_error
// when it cannot be started.
void openDocument(const std::string& path);

}  // namespace os
