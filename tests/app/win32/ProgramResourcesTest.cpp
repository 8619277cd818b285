// The resources each program of the Windows zip carries, read from its file as Windows and
// Explorer read them: the manifest (common controls 6, per-monitor DPI awareness, long paths,
// run as the user), the icon in the five sizes Windows shows, and the version information with
// the year of the build; and the image's mark that lets a 32-bit program use 4 GB.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// A resource of the program's file, as bytes; empty when it has none.
std::string resourceBytes(HMODULE image, LPCSTR name, LPCSTR type) {
    const HRSRC resource = FindResourceA(image, name, type);
    if (resource == nullptr) {
        return {};
    }
    const HGLOBAL loaded = LoadResource(image, resource);
    return std::string(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(image, resource));
}

struct Program {
    const char* file;
    const wchar_t* name;         // the file name without ".exe"
    const wchar_t* description;  // what Explorer shows
};

class ProgramResourcesTest : public testing::TestWithParam<Program> {};

TEST_P(ProgramResourcesTest, CarriesItsManifestIconAndVersion) {
    const Program& program = GetParam();
    const HMODULE image = LoadLibraryExA(program.file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr) << program.file;

    // The manifest Windows reads when it starts the program (resource 1 of type RT_MANIFEST).
    const std::string manifest = resourceBytes(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    for (const char* part : {
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             ">true/pm</dpiAware>",
             ">PerMonitorV2, PerMonitor</dpiAwareness>",
             ">true</longPathAware>",
             "level=\"asInvoker\"",
             "version=\"" TAVELIN_VERSION ".0\"",
         }) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part << "\n" << manifest;
    }

    // The icon in the five sizes Windows shows: the group's entries (GRPICONDIRENTRY, 14
    // bytes each after a 6-byte head; a width of 0 is 256).
    const std::string group = resourceBytes(image, "MAINICON", MAKEINTRESOURCEA(14));
    ASSERT_GE(group.size(), 6u);
    std::vector<int> sizes;
    for (std::size_t entry = 6; entry + 14 <= group.size(); entry += 14) {
        const auto width = static_cast<unsigned char>(group[entry]);
        sizes.push_back(width == 0 ? 256 : width);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
    FreeLibrary(image);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(program.file, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.file, 0, size, info.data()));
    UINT length = 0;
    const std::wstring fileName = std::wstring(program.name) + L".exe";
    // clang-format off
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"ProductName",      L"Tavelin"},
        {L"CompanyName",      L"Tavelin"},
        {L"LegalCopyright",   L"\u00A9 " TAVELIN_COPYRIGHT_YEAR L" Tavelin"},
        {L"FileVersion",      L"" TAVELIN_VERSION},
        {L"ProductVersion",   L"" TAVELIN_VERSION},
        {L"FileDescription",  program.description},
        {L"InternalName",     program.name},
        {L"OriginalFilename", fileName},
    };
    // clang-format on
    for (const auto& [key, expected] : values) {
        wchar_t* value = nullptr;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041604E4\\") + key;
        ASSERT_TRUE(
            VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            << program.file;
        EXPECT_EQ(std::wstring(value), expected);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>(TAVELIN_VERSION_MAJOR << 16 | TAVELIN_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(TAVELIN_VERSION_PATCH << 16));
}

// The image's characteristics (IMAGE_FILE_HEADER) say that it handles addresses above 2 GB: a
// 32-bit program then gets 4 GB on a 64-bit Windows (a 64-bit one is so by default).
TEST_P(ProgramResourcesTest, IsLargeAddressAware) {
    std::ifstream in(GetParam().file, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), 0x40u);
    LONG peOffset = 0;
    std::memcpy(&peOffset, image.data() + 0x3C, sizeof peOffset);  // IMAGE_DOS_HEADER::e_lfanew
    ASSERT_GT(image.size(), static_cast<std::size_t>(peOffset) + 4 + sizeof(IMAGE_FILE_HEADER));
    ASSERT_EQ(image.compare(static_cast<std::size_t>(peOffset), 4, std::string("PE\0\0", 4)), 0);
    IMAGE_FILE_HEADER header{};
    std::memcpy(&header, image.data() + peOffset + 4, sizeof header);
    EXPECT_TRUE(header.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgramOfTheZip, ProgramResourcesTest,
    testing::Values(Program{TAVELIN_EXE, L"Tavelin",
                            L"Tavelin: normaliza CPF e CNPJ do cadastro de clientes"},
                    Program{TAVELIN_REPORT_EXE, L"TavelinRelatorio",
                            L"Tavelin: relat\u00F3rio do cadastro de clientes"}),
    [](const testing::TestParamInfo<Program>& info) {
        return std::string(info.param.file).find("Relatorio") != std::string::npos ? "Report"
                                                                                   : "Window";
    });

}  // namespace
