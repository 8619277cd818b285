#pragma once
// File names in the program's text. This machine names files in UTF-8; the program's text,
// its messages included, is Windows-1252. A file name that goes into a message is converted
// here, so a folder "Ação" reads "Ação" in the error box and not its UTF-8 bytes.

#include <string>
#include <string_view>

namespace text {

// `fileName` (UTF-8, as the file system gives it) as Windows-1252. A character Windows-1252
// cannot hold becomes kReplacement; bytes that are not valid UTF-8 are kept as they are, so a
// name is never lost from a message.
std::string fileNameToCp1252(std::string_view fileName);

}  // namespace text
