#pragma once
// Where the running program's file is, as the system names it.

#include <string>

namespace os {

// The full path of the running program's executable, in UTF-8 as file names are inside the
// program: on Windows as GetModuleFileNameW gives it ("\" between folders, of any length),
// elsewhere the target of /proc/self/exe. Throws std::system_error when the system cannot tell.
std::string executablePath();

}  // namespace os
