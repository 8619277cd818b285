#pragma once
// Where the running program's file is, as the system names it.

#include <string>

namespace os {

// The full path of the running program's executable: on Windows as GetModuleFileNameA gives it
// (the ANSI code page, "\" between folders), elsewhere the target of /proc/self/exe. Throws
// std::system_error when the system cannot tell.
std::string executablePath();

}  // namespace os
