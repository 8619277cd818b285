#pragma once
// The program's command-line arguments in the program's convention for file names, UTF-8.
// Linux hands them over as bytes, which are taken as they are; Windows gives main() its ANSI
// code page, so the Windows half reads the wide command line instead and converts it.

#include <string>
#include <vector>

namespace os {

// The arguments after the program's name. `argc` and `argv` are main()'s.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace os
