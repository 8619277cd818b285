// The names Windows' wide file functions take: UTF-16, and the extended-length form for a path
// too long for the plain one; and that a file in a folder beyond MAX_PATH is made, found and
// read through them.

#include "platform/os/WindowsPath.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// A path of `length` characters or more under `root`, in folders of 50 letters.
std::string deepPath(const std::string& root, std::size_t length) {
    std::string path = root;
    while (path.size() < length) {
        path += "\\" + std::string(50, 'p');
    }
    return path;
}

std::wstring wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

TEST(WindowsPathTest, AShortPathStaysAsItIsInUtf16) {
    EXPECT_EQ(os::windowsPath("C:\\Dados\\Cad_Clientes.DB"), L"C:\\Dados\\Cad_Clientes.DB");
    EXPECT_EQ(os::windowsPath("Dados/confec\xC3\xA7\xC3\xA3o.db"), L"Dados/confec\u00E7\u00E3o.db");
    std::string longest = "C:\\";
    longest.append(244, 'a');
    ASSERT_EQ(longest.size(), os::kLongestPlainWindowsPath);
    EXPECT_EQ(os::windowsPath(longest), wide(longest));
}

TEST(WindowsPathTest, ALongPathTakesTheExtendedFormNormalisedAsTheSystemDoes) {
    const std::string folder = deepPath("C:\\Dados", 300);
    struct Case {
        std::string path;
        std::wstring expected;
    };
    // clang-format off
    const Case cases[] = {
        {folder + "\\Cad_Clientes.DB",          L"\\\\?\\" + wide(folder) + L"\\Cad_Clientes.DB"},
        {folder + "/sub/../Cad_Clientes.DB",    L"\\\\?\\" + wide(folder) + L"\\Cad_Clientes.DB"},
        {folder + "\\.\\Cad_Clientes.DB",       L"\\\\?\\" + wide(folder) + L"\\Cad_Clientes.DB"},
        {"\\\\servidor\\dados" + folder.substr(2) + "\\T.DB",
         L"\\\\?\\UNC\\servidor\\dados" + wide(folder.substr(2)) + L"\\T.DB"},
        // already extended, or a device: as given
        {"\\\\?\\" + folder + "\\T.DB",         L"\\\\?\\" + wide(folder) + L"\\T.DB"},
        {"\\\\.\\" + folder + "\\T.DB",         L"\\\\.\\" + wide(folder) + L"\\T.DB"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(os::windowsPath(c.path), c.expected) << c.path;
    }
}

TEST(WindowsPathTest, ALongRelativePathIsMadeAbsoluteFromTheWorkingFolder) {
    wchar_t current[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    std::wstring base(current);
    if (!base.ends_with(L"\\")) {
        base += L"\\";
    }
    const std::string relative = deepPath("dados", 300) + "\\T.DB";
    EXPECT_EQ(os::windowsPath(relative), L"\\\\?\\" + base + wide(relative));
}

// The file functions themselves, on a real folder more than MAX_PATH characters deep.
TEST(WindowsPathTest, AFileInAFolderBeyondMaxPathIsMadeFoundAndRead) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::string root;
    for (const wchar_t* c = temp; *c != L'\0'; ++c) {
        root += static_cast<char>(*c);  // the temporary folder of a test prefix is ASCII
    }
    root += "tavelin-long-" + std::to_string(GetCurrentProcessId());
    std::string folder = root;
    std::vector<std::string> made;
    while (folder.size() <= MAX_PATH + 20) {
        folder += "\\" + std::string(50, 'p');
        made.push_back(folder);
    }
    ASSERT_TRUE(CreateDirectoryW(os::windowsPath(root).c_str(), nullptr)) << GetLastError();
    for (const std::string& each : made) {
        ASSERT_TRUE(CreateDirectoryW(os::windowsPath(each).c_str(), nullptr))
            << each.size() << " " << GetLastError();
    }
    const std::string file = folder + "\\Cad_Clientes.DB";
    const HANDLE written = CreateFileW(os::windowsPath(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(written, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(written, "abc", 3, &count, nullptr));
    CloseHandle(written);

    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(os::windowsPath(folder + "\\*.DB").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_STREQ(found.cFileName, L"Cad_Clientes.DB");
    FindClose(search);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ASSERT_TRUE(
        GetFileAttributesExW(os::windowsPath(file).c_str(), GetFileExInfoStandard, &attributes));
    EXPECT_EQ(attributes.nFileSizeLow, 3u);

    EXPECT_TRUE(DeleteFileW(os::windowsPath(file).c_str()));
    for (auto each = made.rbegin(); each != made.rend(); ++each) {
        EXPECT_TRUE(RemoveDirectoryW(os::windowsPath(*each).c_str()));
    }
    EXPECT_TRUE(RemoveDirectoryW(os::windowsPath(root).c_str()));
}

}  // namespace
