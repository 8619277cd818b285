// Tavelin.exe as a site runs it: copied alone into a folder with Brivanto.ini and started there.
// The program's resources, its start-up with a connection that fails (the Firebird client is
// not installed here), the error box, the window after it, and a clean exit when it is closed;
// and a pass over a Paradox register, checked afterwards with the table dumper.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ParadoxFixture.h"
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

// The visible top-level windows of the process. The callbacks are CALLBACK (stdcall), as the
// 32-bit Windows calls them.
std::vector<HWND> windowsOf(DWORD processId) {
    ProcessWindows found{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM context) CALLBACK -> BOOL {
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
        [](HWND child, LPARAM context) CALLBACK -> BOOL {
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

// The message box's text (its static control that is not the icon) and its button.
struct MessageBoxParts {
    std::string text;
    HWND button = nullptr;
};

MessageBoxParts partsOf(HWND box) {
    MessageBoxParts parts;
    for (const HWND control : visibleChildren(box)) {
        const auto style = GetWindowLongPtrA(control, GWL_STYLE);
        if (className(control) == "Button") {
            parts.button = control;
        } else if (className(control) == "Static" && (style & SS_TYPEMASK) != SS_ICON) {
            parts.text = windowText(control);
        }
    }
    return parts;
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

    // Starts the program on a register of the Standard kind in `data` holding `rows`, and finds
    // its window and that window's one button.
    void startOnRegister(const fs::path& data, const std::vector<testsupport::Row>& rows,
                         HWND& window, HWND& button) {
        testsupport::makeTable(data, "Cad_Clientes", "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40",
                               rows);
        folder.write("Brivanto.ini",
                     "[BDados]\r\nTipo=Standard\r\nCaminho=" + data.string() + "\r\n");
        start();
        window = awaitWindow(processId(), "TavelinForm");
        ASSERT_NE(window, nullptr);
        const std::vector<HWND> controls = visibleChildren(window);
        ASSERT_EQ(controls.size(), 1u);
        button = controls[0];
    }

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
    const auto [text, okButton] = partsOf(box);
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

// The register of a site (Tipo=Standard) in a folder named by its Windows path: a press rewrites
// its documents, the completion box is answered, and the table dumper reads the rows back.
TEST_F(TavelinExeTest, APressOverAParadoxRegisterRewritesItAndSaysSo) {
    // clang-format off
    const std::vector<testsupport::Row> before{
        {"0001", "39053344705",          "",  "Ana"},        // bare CPF
        {"0002", "16 727 230/0001-97",   "",  "Empresa"},    // CNPJ
        {"0003", "295379955930",         "",  "Doze"},       // 12 digits: left alone
        {"0004", "",                     "",  "Sem CGC"},    // null
        {"0005", "390.533.447-05",       "J", "Discorda"},   // written; Tipo J kept
    };
    const std::vector<testsupport::Row> after{
        {"0001", "390.533.447-05",       "F", "Ana"},
        {"0002", "16.727.230/0001-97",   "J", "Empresa"},
        {"0003", "295379955930",         "",  "Doze"},
        {"0004", "",                     "",  "Sem CGC"},
        {"0005", "390.533.447-05",       "J", "Discorda"},
    };
    // clang-format on
    const testsupport::TempDir data;
    HWND window = nullptr;
    HWND button = nullptr;
    ASSERT_NO_FATAL_FAILURE(startOnRegister(data.path(), before, window, button));
    // Posted: the click's handler runs the pass and then waits in the completion box.
    PostMessageA(button, BM_CLICK, 0, 0);

    const HWND box = awaitWindow(processId(), "#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(windowText(box), "Tavelin");
    const auto [text, okButton] = partsOf(box);
    EXPECT_EQ(text, "Processo realizado com sucesso");
    ASSERT_NE(okButton, nullptr);
    SendMessageA(okButton, BM_CLICK, 0, 0);

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(testsupport::dumpTable(data.path() / "Cad_Clientes.DB").rows, after);
    std::string report;
    EXPECT_TRUE(testsupport::checkTable(data.path() / "Cad_Clientes.DB", &report)) << report;
    EXPECT_FALSE(fs::exists(data.path() / "Cad_Clientes.DB-journal"));
}

// A kind written otherwise than the three (here in lower case) stops the start-up; the window
// appears, and a press shows the same error again and writes no register: not the one in the
// folder the settings name, not any other.
TEST_F(TavelinExeTest, AnUnknownKindIsReportedAtStartAndAgainByAPressThatWritesNothing) {
    const testsupport::TempDir data;
    testsupport::makeTable(data.path(), "Cad_Clientes", "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40",
                           {{"0001", "39053344705", "", "Ana"}});
    const std::string before = testsupport::readFileBytes(data.path() / "Cad_Clientes.DB");
    folder.write("Brivanto.ini",
                 "[BDados]\r\nTipo=standard\r\nCaminho=" + data.path().string() + "\r\n");
    start();

    const std::string expected =
        "The connection kind 'standard' is not known.\n"
        "Accepted values: Standard, Interbase, MSSQL, written exactly so, capitals included\n"
        "Key: Tipo\n"
        "File: .\\Brivanto.ini, section [BDados].";
    const HWND startupBox = awaitWindow(processId(), "#32770");
    ASSERT_NE(startupBox, nullptr);
    const auto [startupText, startupOk] = partsOf(startupBox);
    EXPECT_EQ(startupText, expected);
    ASSERT_NE(startupOk, nullptr);
    SendMessageA(startupOk, BM_CLICK, 0, 0);

    const HWND window = awaitWindow(processId(), "TavelinForm");
    ASSERT_NE(window, nullptr);
    const std::vector<HWND> controls = visibleChildren(window);
    ASSERT_EQ(controls.size(), 1u);
    PostMessageA(controls[0], BM_CLICK, 0, 0);

    const HWND pressBox = awaitWindow(processId(), "#32770");
    ASSERT_NE(pressBox, nullptr);
    const auto [pressText, pressOk] = partsOf(pressBox);
    EXPECT_EQ(pressText, expected);
    ASSERT_NE(pressOk, nullptr);
    SendMessageA(pressOk, BM_CLICK, 0, 0);

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(testsupport::readFileBytes(data.path() / "Cad_Clientes.DB"), before);
}

// The operator closes the window while a pass runs: the request waits in the queue until the
// completion box's modal loop takes it. The box stays until it is answered; then the program
// ends, without being asked again.
TEST_F(TavelinExeTest, ACloseRequestMadeDuringAPassTakesEffectOnceTheCompletionBoxIsAnswered) {
    const testsupport::TempDir data;
    HWND window = nullptr;
    HWND button = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        startOnRegister(data.path(), {{"0001", "39053344705", "", "Ana"}}, window, button));
    // Both in the queue before the click's handler runs: the close arrives during the pass.
    PostMessageA(button, BM_CLICK, 0, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);

    const HWND box = awaitWindow(processId(), "#32770");
    ASSERT_NE(box, nullptr);
    Sleep(200);  // time for the box's loop to take the close request
    EXPECT_TRUE(IsWindow(box));
    const auto [text, okButton] = partsOf(box);
    EXPECT_EQ(text, "Processo realizado com sucesso");
    ASSERT_NE(okButton, nullptr);
    SendMessageA(okButton, BM_CLICK, 0, 0);
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(testsupport::dumpTable(data.path() / "Cad_Clientes.DB").rows,
              (std::vector<testsupport::Row>{{"0001", "390.533.447-05", "F", "Ana"}}));
}

}  // namespace
