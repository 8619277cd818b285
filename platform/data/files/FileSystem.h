#pragma once
// What the driver asks of the file system besides opening files: path names in the system's
// form, whether a directory exists, its entries, a file's modification time. Paths are UTF-8.
// The checks and listings are made of FileCalls in FileSystem.cpp; path names and times are the
// system's half, posix/FileSystem.cpp or win32/FileSystem.cpp.

#include <string>
#include <string_view>
#include <vector>

namespace files {

// The separator the driver puts between a directory and a name: '/', or '\' on Windows.
extern const char kPathSeparator;

// The characters that separate the parts of a path: "/", or "\/" on Windows.
extern const std::string_view kPathSeparators;

// `path` with kPathSeparator between its parts, so that the messages name files as the system's
// own programs do.
std::string nativePath(std::string path);

// Whether `path` names a directory that can be reached.
bool isDirectory(const std::string& path);

// The names of the entries of `directory`, in no particular order. Raises EngineError naming
// the directory and the reason when it cannot be read.
std::vector<std::string> listDirectory(const std::string& directory);

// The time `path` was last modified, as "2026-12-15 09:41:07" in local time, or "unknown" when
// the file cannot be examined.
std::string modificationTime(const std::string& path);

}  // namespace files
