#pragma once
// The system folder of the running edition of a Windows test, found apart from the program's
// own way: System32, or SysWOW64 for a 32-bit program on 64-bit Windows (where the system sends
// its look-ups in System32). In the ANSI code page; the tests' folders are ASCII.

#if defined(_WIN32)
#include <windows.h>

#include <string>

namespace testsupport {

inline std::string systemFolderOfThisEdition() {
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    std::string name(folder, length);
    BOOL wow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64 && name.size() >= 8) {
        name.replace(name.size() - 8, 8, "SysWOW64");
    }
    return name;
}

}  // namespace testsupport
#endif
