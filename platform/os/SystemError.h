#pragma once
// The system's text for one of its error codes, in the program's text (Windows-1252), for the
// "Motivo:" line of a message. Linux answers in the language and encoding of the user's locale
// (the window toolkit sets it), Windows in UTF-16 through its wide functions; both are turned
// into Windows-1252 here and nowhere else, so "É um diretório" reaches the error box as such.

#include <string>
#include <string_view>

namespace os {

// errno on POSIX, GetLastError() on Windows.
#if defined(_WIN32)
using SystemErrorCode = unsigned long;
#else
using SystemErrorCode = int;
#endif

// The system's description of `code` in Windows-1252, without a trailing line break. A
// character Windows-1252 cannot hold becomes text::kReplacement; "error N" when the system has
// no description. Insert markers are filled with `insert` or taken out (withInserts()).
std::string systemErrorText(SystemErrorCode code, std::string_view insert = {});

// `context` (one or more lines) followed by the line "Motivo: " and the description of `code`.
std::string systemError(std::string_view context, SystemErrorCode code);

// A system text with its insert markers (Windows' "%1", "%2!s!") filled: "%1" with `insert`
// when one is given (the file the failure is about), every other marker taken out with the
// quotes and the blank around it, so that no unfilled marker reaches the operator ("Bad EXE
// format for %1." reads "Bad EXE format for." without an insert).
std::string withInserts(std::string_view text, std::string_view insert = {});

// The C library's description of an errno value, in Windows-1252. On POSIX errno is the system's
// code (systemErrorText); on Windows it is the C runtime's, which has its own (English) text.
std::string cLibraryErrorText(int error);

#if !defined(_WIN32)
// Text the C library gave in the encoding of the current locale (dlerror(), strerror()) as
// Windows-1252, as systemErrorText does.
std::string localeTextToCp1252(std::string_view localeText);
#endif

}  // namespace os
