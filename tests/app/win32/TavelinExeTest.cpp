// Tavelin.exe as a site runs it: copied alone into a folder with Brivanto.ini and started there.
// The program's resources, its start-up with a connection that fails (the Firebird client is
// not installed here), the error box, the window after it, and a clean exit when it is closed.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string windowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string className(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct ProcessWindows {
    DWORD processId;
    std::vector<HWND> windows;
};

// The visible top-level windows of the process.
std::vector<HWND> windowsOf(DWORD processId) {
    ProcessWindows found{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* found = reinterpret_cast<ProcessWindows*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == found->processId && IsWindowVisible(window)) {
                found->windows.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

std::vector<HWND> visibleChildren(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM context) -> BOOL {
            if (IsWindowVisible(child)) {
                reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Waits, a bounded while, for a visible top-level window of the process with the class
// `windowClass`; nullptr when none came.
HWND awaitWindow(DWORD processId, const std::string& windowClass) {
    for (int attempt = 0; attempt < 3000; ++attempt) {
        for (const HWND window : windowsOf(processId)) {
            if (className(window) == windowClass) {
                return window;
            }
        }
        Sleep(10);
    }
    return nullptr;
}

// The program in a folder of its own, with the settings a site would write.
class TavelinExeTest : public testing::Test {
  protected:
    TavelinExeTest() {
        fs::copy_file(TAVELIN_EXE, folder / "Tavelin.exe");
        folder.write("Brivanto.ini",
                     "[BDados]\r\nTipo=Interbase\r\nCaminho=localhost:C:\\Dados\\confec.fdb\r\n"
                     "SenhaInterbase=masterkey\r\n");
    }
    ~TavelinExeTest() override {
        if (m_process.hProcess != nullptr) {
            TerminateProcess(m_process.hProcess, 1);
            WaitForSingleObject(m_process.hProcess, INFINITE);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    // Starts Tavelin.exe with the folder as its working directory ("Start in").
    void start() {
        const std::string program = (folder / "Tavelin.exe").string();
        const std::string directory = folder.path().string();
        std::string commandLine = "\"" + program + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, directory.c_str(), &startup, &m_process))
            << GetLastError();
        WaitForInputIdle(m_process.hProcess, 30000);
    }

    // Waits for the program to end; its exit code, or -1 when it did not end.
    long awaitExit() {
        if (WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = {};
        return static_cast<long>(code);
    }

    DWORD processId() const { return m_process.dwProcessId; }

    testsupport::TempDir folder;

  private:
    PROCESS_INFORMATION m_process{};
};

TEST_F(TavelinExeTest, CarriesItsIconAndVersion) {
    const std::string program = (folder / "Tavelin.exe").string();
    const HMODULE image = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(FindResourceA(image, "MAINICON", MAKEINTRESOURCEA(14)), nullptr);  // RT_GROUP_ICON
    FreeLibrary(image);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, info.data()));
    char* name = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\041604E4\\ProductName",
                               reinterpret_cast<void**>(&name), &length));
    EXPECT_STREQ(name, "Tavelin");
}

TEST_F(TavelinExeTest, ReportsTheMissingClientThenShowsItsWindowAndEndsWhenClosed) {
    start();

    // The connection set-up fails before the window shows: the general error report.
    const HWND box = awaitWindow(processId(), "#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(windowText(box), "Tavelin");
    std::string text;
    HWND okButton = nullptr;
    for (const HWND control : visibleChildren(box)) {
        const auto style = GetWindowLongPtrA(control, GWL_STYLE);
        if (className(control) == "Button") {
            okButton = control;
        } else if (className(control) == "Static" && (style & SS_TYPEMASK) != SS_ICON) {
            text = windowText(control);
        }
    }
    EXPECT_TRUE(text.starts_with("Cannot load the Firebird client library fbclient.dll: ")) << text;
    EXPECT_TRUE(text.ends_with("in the folder of Tavelin.exe.")) << text;
    ASSERT_NE(okButton, nullptr);
    SendMessageA(okButton, BM_CLICK, 0, 0);

    // Then the window, as designed.
    const HWND window = awaitWindow(processId(), "TavelinForm");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowText(window), "Tavelin");
    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, 190);
    EXPECT_EQ(frame.bottom - frame.top, 101);
    const std::vector<HWND> controls = visibleChildren(window);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(windowText(controls[0]), "Executar processo");
    RECT bounds;
    GetWindowRect(controls[0], &bounds);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right - bounds.left, 151);
    EXPECT_EQ(bounds.bottom - bounds.top, 29);

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(awaitExit(), 0);
}

}  // namespace
