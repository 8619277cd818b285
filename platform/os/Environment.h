#pragma once
// The program's environment variables, in the program's file-name text.

#include <optional>
#include <string>

namespace os {

// The value of the environment variable `name` (ASCII), in UTF-8 as file names are inside the
// program (on Windows read through the wide environment, so a folder such as
// "C:\Users\João\AppData\Roaming" keeps its letters whatever the ANSI code page); nothing when
// it is not set.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace os
