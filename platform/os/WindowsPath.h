#pragma once
// Path names for the wide ("W") file functions of Windows.

#include <string>
#include <string_view>

namespace os {

// Paths of this many UTF-16 units or more are given in the extended-length form: the least
// limit of the file functions (a folder's path must leave room for an 8.3 name in MAX_PATH).
constexpr std::size_t kLongestPlainWindowsPath = 247;

// `path` (UTF-8) as Windows' wide functions take it: UTF-16, and when longer than
// kLongestPlainWindowsPath, absolute in the extended-length form ("\\?\C:\...",
// "\\?\UNC\server\share\...") that takes a path of any length even where the system's long-path
// setting is off (the program's manifest declares it long-path aware, which serves where it is
// on). Made absolute by the system's own rule first, as that form needs: "/" becomes "\", "."
// and ".." are resolved. A path that is already extended or names a device is left as it is.
std::wstring windowsPath(const std::string& path);

// A name Windows gave in UTF-16 (a path, an environment variable, an argument) in UTF-8, as
// names are inside the program; an unpaired surrogate becomes U+FFFD.
std::string utf8FromWindows(std::wstring_view units);

// `path` (UTF-8) made absolute by the system's own rule; as given when the system cannot.
std::string absolutePath(const std::string& path);

// The system folder of this edition's bitness (UTF-8), as the folder really is on this Windows:
// for a 32-bit program on 64-bit Windows, SysWOW64 (where the system sends its look-ups in
// System32), else System32. Empty when the system gives none.
std::string systemFolder();

}  // namespace os
