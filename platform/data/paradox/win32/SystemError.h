#pragma once
// The text Windows gives for one of its error codes, for the "Reason:" line of a message.

#include <string>

namespace paradox {

// The system's description of `code` (GetLastError()) in the program's text, without its
// trailing line break; "error N" when the system has none.
std::string systemErrorText(unsigned long code);

}  // namespace paradox
