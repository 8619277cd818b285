// Tavelin.exe as a site runs it: copied alone into a folder with Brivanto.ini and started there.
// Its window at the screen's density, its start-up with a connection that fails (the Firebird
// client is not installed here), the error box, the window after it, and a clean exit when it is
// closed; and passes over a Paradox register, one in a folder deeper than MAX_PATH, checked
// afterwards with the table dumper.

#include <gtest/gtest.h>
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "normalisation/Register.h"
#include "platform/text/AsciiCase.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/ProcessWindows.h"
#include "tests/support/ScreenDpi.h"
#include "tests/support/StartProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowsSystemFolder.h"

namespace {

namespace fs = std::filesystem;

const bool kPerMonitorAware = testsupport::becomePerMonitorDpiAware();
using testsupport::screenDpi;

using testsupport::awaitWindow;
using testsupport::partsOf;

using testsupport::visibleChildren;
using testsupport::windowText;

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
        ASSERT_TRUE(testsupport::startProcess([&] {
            return CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, directory.c_str(), &startup, &m_process);
        })) << GetLastError();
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
                         HWND& window, HWND& button,
                         const std::string& fields = "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40") {
        testsupport::makeTable(data, normalisation::Register::kTableName, fields, rows);
        folder.write("Brivanto.ini",
                     "[BDados]\r\nTipo=Standard\r\nCaminho=" + data.string() + "\r\n");
        start();
        window = awaitWindow(processId(), "TavelinForm");
        ASSERT_NE(window, nullptr);
        const std::vector<HWND> controls = visibleChildren(window);
        ASSERT_EQ(controls.size(), 1u);
        button = controls[0];
    }

    // Presses the button (posted: the click's handler runs the pass and then waits in the
    // completion box), reads and accepts the completion box, closes the window and sees the
    // program end cleanly.
    void pressToCompletionAndClose(HWND window, HWND button) {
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
    }

  private:
    PROCESS_INFORMATION m_process{};
};

// The window as designed at 96 dpi, scaled to the screen's density (the test runs at 96 dpi
// and again at 144): the client area and the button's place in it; and the common controls of
// version 6, which draw it in the system's visual style, loaded from the side-by-side store as
// the manifest asks.
TEST_F(TavelinExeTest, TheWindowIsItsDesignScaledToTheScreensDensityInTheVisualStyle) {
    ASSERT_TRUE(kPerMonitorAware);
    const testsupport::TempDir data;
    HWND window = nullptr;
    HWND button = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        startOnRegister(data.path(), {{"0001", "39053344705", "", "Ana"}}, window, button));
    const int dpi = screenDpi();
    const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };

    // The design: 190 × 101 outside at 96 dpi, so its client area is that less the 96-dpi frame.
    RECT frame96{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame96, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)), 96);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, scaled(190 - (frame96.right - frame96.left))) << dpi;
    EXPECT_EQ(client.bottom, scaled(101 - (frame96.bottom - frame96.top))) << dpi;
    RECT bounds;
    GetWindowRect(button, &bounds);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, scaled(10)) << dpi;
    EXPECT_EQ(bounds.top, scaled(20)) << dpi;
    EXPECT_EQ(bounds.right - bounds.left, scaled(151)) << dpi;
    EXPECT_EQ(bounds.bottom - bounds.top, scaled(29)) << dpi;

    const HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId());
    ASSERT_NE(process, nullptr);
    HMODULE modules[512];
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcessModules(process, modules, sizeof modules, &needed));
    std::string commonControls;
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < std::size(modules); ++i) {
        char path[MAX_PATH] = {};
        GetModuleFileNameExA(process, modules[i], path, sizeof path);
        std::string lower(path);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.ends_with("\\comctl32.dll")) {
            commonControls = lower;
        }
    }
    CloseHandle(process);
    EXPECT_NE(commonControls.find("\\winsxs\\"), std::string::npos) << commonControls;
    EXPECT_NE(commonControls.find("common-controls"), std::string::npos) << commonControls;

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(awaitExit(), 0);
}

// Started by `start /min` or `start /max` (as a shortcut set to "Minimizada" or "Maximizada"
// starts it), the window shows minimised or maximised; also when a start-up error box came
// first (here the Firebird client that is missing), which is the process's first window.
TEST_F(TavelinExeTest, TheWindowShowsAsItsStartAsksMinimisedOrMaximised) {
    const testsupport::TempDir data;
    testsupport::makeTable(data.path(), "Cad_Clientes", "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40",
                           {{"0001", "39053344705", "", "Ana"}});
    const std::string interbase = testsupport::readFileBytes(folder.path() / "Brivanto.ini");
    struct Case {
        std::string option;
        bool startupBox;
        bool minimised;
        bool maximised;
    };
    const std::vector<Case> cases{
        {"/min", false, true, false}, {"/max", false, false, true}, {"", false, false, false},
        {"/min", true, true, false},  {"/max", true, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE("start " + each.option + (each.startupBox ? " after a start-up box" : ""));
        folder.write("Brivanto.ini",
                     each.startupBox
                         ? interbase
                         : "[BDados]\r\nTipo=Standard\r\nCaminho=" + data.path().string() + "\r\n");
        const std::string directory = folder.path().string();
        std::string command = "cmd.exe /c start \"\" " + each.option + " /d \"" + directory +
                              "\" \"" + directory + "\\Tavelin.exe\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION shell{};
        ASSERT_TRUE(testsupport::startProcess([&] {
            return CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE,
                                  CREATE_NO_WINDOW, nullptr, directory.c_str(), &startup, &shell);
        })) << GetLastError();
        WaitForSingleObject(shell.hProcess, 30000);
        CloseHandle(shell.hProcess);
        CloseHandle(shell.hThread);

        HWND window = nullptr;
        DWORD program = 0;
        for (int wait = 0; wait < 3000 && program == 0; ++wait) {
            Sleep(10);
            if ((window = FindWindowA("TavelinForm", nullptr)) != nullptr) {
                GetWindowThreadProcessId(window, &program);
            }
        }
        ASSERT_NE(program, 0u) << "Tavelin.exe did not start";
        const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, program);
        ASSERT_NE(process, nullptr);
        if (each.startupBox) {
            const HWND box = awaitWindow(program, "#32770");
            ASSERT_NE(box, nullptr);
            SendMessageA(partsOf(box).button, BM_CLICK, 0, 0);
        }
        for (int wait = 0; wait < 3000 && !IsWindowVisible(window); ++wait) {
            Sleep(10);
        }
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(IsIconic(window) != 0, each.minimised);
        EXPECT_EQ(IsZoomed(window) != 0, each.maximised);

        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(process, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process);
    }
}

TEST_F(TavelinExeTest, ReportsTheMissingClientThenShowsItsWindowAndEndsWhenClosed) {
    start();

    // The connection set-up fails before the window shows: the general error report.
    const HWND box = awaitWindow(processId(), "#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(windowText(box), "Tavelin");
    const auto [text, okButton] = partsOf(box);
    EXPECT_TRUE(
        text.starts_with("N\xE3o foi poss\xEDvel carregar a biblioteca cliente do Firebird "
                         "fbclient.dll: n\xE3o encontrada; procurada em "))
        << text;
    EXPECT_TRUE(text.ends_with("na pasta do Tavelin.exe.")) << text;
    // The system folder of this edition as it is on this Windows: SysWOW64 for the 32-bit
    // edition on 64-bit Windows, System32 otherwise.
    EXPECT_NE(text::asciiLower(text).find(
                  text::asciiLower(testsupport::systemFolderOfThisEdition() + "\\fbclient.dll")),
              std::string::npos)
        << text;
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
    ASSERT_NO_FATAL_FAILURE(pressToCompletionAndClose(window, button));
    EXPECT_EQ(testsupport::dumpTable(data.path() / "Cad_Clientes.DB").rows, after);
    std::string report;
    EXPECT_TRUE(testsupport::checkTable(data.path() / "Cad_Clientes.DB", &report)) << report;
    EXPECT_FALSE(fs::exists(data.path() / "Cad_Clientes.DB-journal"));
}

// The register in a folder whose path is longer than MAX_PATH: the program finds, reads and
// rewrites it there.
TEST_F(TavelinExeTest, APressOverARegisterInAFolderBeyondMaxPathRewritesIt) {
    const testsupport::TempDir root;
    fs::path data = root.path();
    while (data.wstring().size() <= MAX_PATH + 20) {
        data /= std::string(40, 'd');
    }
    fs::create_directories(data);
    HWND window = nullptr;
    HWND button = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        startOnRegister(data, {{"0001", "39053344705", "", "Ana"}}, window, button));
    ASSERT_NO_FATAL_FAILURE(pressToCompletionAndClose(window, button));
    EXPECT_EQ(testsupport::dumpTable(data / "Cad_Clientes.DB").rows,
              (std::vector<testsupport::Row>{{"0001", "390.533.447-05", "F", "Ana"}}));
}

// A kind written otherwise than the three (here in lower case) stops the start-up; the window
// appears, and a press shows the same error again and writes no register: not the one in the
// folder the settings name, not any other.
TEST_F(TavelinExeTest, AnUnknownKindIsReportedAtStartAndAgainByAPressThatWritesNothing) {
    const testsupport::TempDir data;
    testsupport::makeTable(data.path(), normalisation::Register::kTableName,
                           "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40",
                           {{"0001", "39053344705", "", "Ana"}});
    const std::string before = testsupport::readFileBytes(data.path() / "Cad_Clientes.DB");
    folder.write("Brivanto.ini",
                 "[BDados]\r\nTipo=standard\r\nCaminho=" + data.path().string() + "\r\n");
    start();

    const std::string expected =
        "O tipo de conex\xE3o 'standard' n\xE3o \xE9 conhecido.\n"
        "Valores aceitos: Standard, Interbase, MSSQL, escritos exatamente assim, com as "
        "mai\xFAsculas\n"
        "Chave: Tipo, se\xE7\xE3o [BDados]\n"
        "Arquivo: .\\Brivanto.ini.";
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

// A long pass over a register whose last row cannot be written (its CNPJ, written, is longer
// than the CGC column) while the operator waits: the window answers the system's liveness
// question (WM_NULL, as Windows asks before it shows a window as not responding) all along, and
// Return and Alt+F4 typed meanwhile leave the error box open, and the window with it.
TEST_F(TavelinExeTest, DuringALongPassTheWindowAnswersAndKeysTypedAheadLeaveTheErrorBoxOpen) {
    const testsupport::TempDir data;
    HWND window = nullptr;
    HWND button = nullptr;
    ASSERT_NO_FATAL_FAILURE(startOnRegister(data.path(), testsupport::registerOfARefusedEnd(60000),
                                            window, button, testsupport::kRegisterOfARefusedEnd));
    SetForegroundWindow(window);
    PostMessageA(button, BM_CLICK, 0, 0);

    int pings = 0;
    int answered = 0;
    bool typed = false;
    HWND box = nullptr;
    for (int wait = 0; wait < 1200 && box == nullptr; ++wait) {
        Sleep(100);
        for (const HWND shown : testsupport::windowsOf(processId())) {
            if (testsupport::className(shown) == "#32770") {
                box = shown;
            }
        }
        if (box != nullptr) {
            break;
        }
        ++pings;
        if (testsupport::answersPing(window, std::chrono::milliseconds(200))) {
            ++answered;
            if (!typed) {
                testsupport::typeReturnThenAltF4();
                typed = true;
            }
        }
    }
    ASSERT_NE(box, nullptr);
    EXPECT_GE(pings, 3) << "the pass was too short to ask the window while it ran";
    EXPECT_EQ(answered, pings) << "the window did not answer within 200 ms during the pass";
    EXPECT_TRUE(typed);

    Sleep(700);  // the keys typed ahead would have closed the box by now
    ASSERT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the error box went unread";
    const auto [text, okButton] = partsOf(box);
    EXPECT_TRUE(text.starts_with("O valor \xE9 mais longo que o campo.")) << text;
    ASSERT_NE(okButton, nullptr);
    SendMessageA(okButton, BM_CLICK, 0, 0);
    Sleep(300);
    EXPECT_TRUE(IsWindow(window)) << "the Alt+F4 typed during the pass closed the window";

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(awaitExit(), 0);
}

}  // namespace
