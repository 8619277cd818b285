// TavelinRelatorio.exe as a site runs it: copied into a folder with Brivanto.ini and started
// there without a console. Over a register made by the table maker it writes its two files in
// the folder (or where --saida says, a folder named outside ASCII included) and leaves the
// register as it was; an error comes in the window program's error box, and no file is left.
// Opening the page is seen through a program of the test's own made the one for web pages; the
// other runs pass --nao-abrir. No browser is started here.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "normalisation/Register.h"
#include "platform/text/Utf16.h"
#include "tests/report/CaseTableReport.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/ParadoxRegister.h"
#include "tests/support/ProcessWindows.h"
#include "tests/support/StartProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"

namespace {

namespace fs = std::filesystem;

std::wstring wide(const std::string& utf8) {
    const std::u16string units = text::utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

using testsupport::utf8Of;

// Every file of a directory with its bytes and its last write time.
using Snapshot = std::map<fs::path, std::pair<std::string, fs::file_time_type>>;

Snapshot snapshot(const fs::path& dir) {
    Snapshot files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename()] = {testsupport::readFileBytes(entry.path()),
                                          fs::last_write_time(entry.path())};
    }
    return files;
}

// The report's files in `dir`: the names that are not `others`.
std::vector<std::string> reportNames(const fs::path& dir,
                                     const std::vector<std::string>& others = {}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = utf8Of(entry.path().filename());
        if (std::find(others.begin(), others.end(), name) == others.end()) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The CSV's rows, cells split at ";" and lines at CRLF after the byte-order mark. The case
// table quotes no cell, which the bytes are checked for.
std::vector<std::vector<std::string>> csvRows(const std::string& bytes) {
    EXPECT_EQ(bytes.find('"'), std::string::npos) << "no quoted cell";
    std::vector<std::vector<std::string>> rows;
    std::size_t at = 3;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        const std::string line = bytes.substr(at, end - at);
        at = end == std::string::npos ? bytes.size() : end + 2;
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t semicolon; (semicolon = line.find(';', from)) != std::string::npos;
             from = semicolon + 1) {
            cells.push_back(line.substr(from, semicolon - from));
        }
        cells.push_back(line.substr(from));
        rows.push_back(cells);
    }
    return rows;
}

// For the life of the object, the program Windows opens a web page with ("the default
// browser") is one that copies the page to `copy`: the machine's class for ".html" (Wine's
// HKEY_CLASSES_ROOT shows the machine's classes, not the user's). No browser starts. The Wine
// prefix of the tests has no class for ".html" of its own; `claimed()` is false when one is
// there, which is then left alone.
class ScopedPageProgram {
  public:
    explicit ScopedPageProgram(const fs::path& copy) {
        HKEY existing = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kExtensionKey, 0, KEY_READ, &existing) ==
            ERROR_SUCCESS) {
            RegCloseKey(existing);
            return;
        }
        m_claimed = true;
        set(kExtensionKey, "TavelinTeste.Pagina");
        set(kCommandKey,
            "\"C:\\windows\\system32\\cmd.exe\" /c copy \"%1\" \"" + copy.string() + "\"");
    }
    ~ScopedPageProgram() {
        if (m_claimed) {
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, kExtensionKey);
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, kClassKey);
        }
    }
    ScopedPageProgram(const ScopedPageProgram&) = delete;
    ScopedPageProgram& operator=(const ScopedPageProgram&) = delete;

    bool claimed() const { return m_claimed; }

  private:
    static constexpr const char* kExtensionKey = "Software\\Classes\\.html";
    static constexpr const char* kClassKey = "Software\\Classes\\TavelinTeste.Pagina";
    static constexpr const char* kCommandKey =
        "Software\\Classes\\TavelinTeste.Pagina\\shell\\open\\command";

    static void set(const char* keyName, const std::string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }

    bool m_claimed = false;
};

class ReportExeTest : public testing::Test {
  protected:
    ReportExeTest() {
        fs::copy_file(TAVELIN_REPORT_EXE, folder / "TavelinRelatorio.exe");
        useSettings("[BDados]\r\nTipo=Standard\r\nCaminho=" + data.path().string() + "\r\n");
    }
    ~ReportExeTest() override {
        if (m_process.hProcess != nullptr) {
            TerminateProcess(m_process.hProcess, 1);
            WaitForSingleObject(m_process.hProcess, INFINITE);
            closeProcess();
        }
    }

    void useSettings(const std::string& settings) { folder.write("Brivanto.ini", settings); }

    void makeCaseRegister() {
        testsupport::makeTable(data.path(), normalisation::Register::kTableName,
                               testsupport::kRegisterFields, reporttest::caseTableRows());
    }

    // Starts the program with the folder as its working directory, as a double click on it in
    // Explorer does, and `arguments` (UTF-8) after its name.
    void start(const std::string& arguments) {
        const std::wstring program = (folder / "TavelinRelatorio.exe").wstring();
        std::wstring commandLine = L"\"" + program + L"\" " + wide(arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        const std::wstring directory = folder.path().wstring();
        ASSERT_TRUE(testsupport::startProcess([&] {
            return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, directory.c_str(), &startup, &m_process);
        })) << GetLastError();
    }

    // Waits for the program to end; its exit code, or -1 when it did not end.
    long awaitExit() {
        if (WaitForSingleObject(m_process.hProcess, 60000) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        closeProcess();
        return static_cast<long>(code);
    }

    // What the error box the program shows says, and how the program ends once the box is
    // answered.
    struct ErrorBox {
        std::string caption;
        bool icon = false;
        std::string text;
        long exitCode = -1;
    };
    std::optional<ErrorBox> answerErrorBox() {
        const HWND box = testsupport::awaitWindow(m_process.dwProcessId, "#32770");
        if (box == nullptr) {
            return std::nullopt;
        }
        ErrorBox seen;
        seen.caption = testsupport::windowText(box);
        seen.icon = testsupport::showsAnIcon(box);
        const testsupport::MessageBoxParts parts = testsupport::partsOf(box);
        seen.text = parts.text;
        EXPECT_NE(parts.button, nullptr);
        if (parts.button != nullptr) {
            SendMessageA(parts.button, BM_CLICK, 0, 0);
        }
        seen.exitCode = awaitExit();
        return seen;
    }

    testsupport::TempDir folder;
    testsupport::TempDir data;

  private:
    void closeProcess() {
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = {};
    }

    PROCESS_INFORMATION m_process{};
};

// Tavelin-relatorio-AAAAMMDD-HHMMSS, the same for both files.
void expectReportNames(const std::vector<std::string>& names) {
    ASSERT_EQ(names.size(), 2U);
    const std::regex pattern("Tavelin-relatorio-(\\d{8}-\\d{6})\\.(csv|html)");
    std::smatch csv, html;
    ASSERT_TRUE(std::regex_match(names[0], csv, pattern)) << names[0];
    ASSERT_TRUE(std::regex_match(names[1], html, pattern)) << names[1];
    EXPECT_EQ(csv[2], "csv");
    EXPECT_EQ(html[2], "html");
    EXPECT_EQ(csv[1], html[1]) << "one run, one time";
}

TEST_F(ReportExeTest, WritesBothFilesInItsFolderAndLeavesTheRegisterAsItWas) {
    makeCaseRegister();
    // The original engine at work beside the table.
    data.write("PDOXUSRS.LCK", std::string(128, '\x01'));
    const Snapshot before = snapshot(data.path());

    start("--nao-abrir");
    EXPECT_EQ(awaitExit(), 0);
    EXPECT_EQ(snapshot(data.path()), before) << "the register, byte for byte and time for time";

    const std::vector<std::string> names =
        reportNames(folder.path(), {"Brivanto.ini", "TavelinRelatorio.exe"});
    ASSERT_NO_FATAL_FAILURE(expectReportNames(names));
    const std::string csv = testsupport::readFileBytes(folder / names[0]);
    reporttest::expectSpreadsheetBytes(csv);
    reporttest::expectCsvOfTheCaseTable(csvRows(csv), true);
    reporttest::expectHtmlOfTheCaseTable(testsupport::readFileBytes(folder / names[1]), true);
}

// Without --nao-abrir, as a double click starts it: the page goes to the program Windows has
// for web pages, which gets the page's full path.
TEST_F(ReportExeTest, OpensThePageWithTheProgramWindowsHasForPages) {
    makeCaseRegister();
    const testsupport::TempDir copies;
    const fs::path opened = copies / "aberto.html";
    const ScopedPageProgram pageProgram(opened);
    if (!pageProgram.claimed()) {
        GTEST_SKIP() << "the Wine prefix has a program for web pages of its own";
    }

    start("");
    EXPECT_EQ(awaitExit(), 0);
    const std::vector<std::string> names =
        reportNames(folder.path(), {"Brivanto.ini", "TavelinRelatorio.exe"});
    ASSERT_NO_FATAL_FAILURE(expectReportNames(names));
    for (int attempt = 0; attempt < 3000 && !fs::exists(opened); ++attempt) {
        Sleep(10);
    }
    ASSERT_TRUE(fs::exists(opened)) << "the page program ran";
    EXPECT_EQ(testsupport::readFileBytes(opened), testsupport::readFileBytes(folder / names[1]));
}

// The folder comes from the wide command line: "Relatórios" is not the ANSI code page's
// business.
TEST_F(ReportExeTest, WritesWhereTheOutputOptionSaysAlsoOutsideAscii) {
    makeCaseRegister();
    const fs::path out = folder.path() / fs::path(u8"Relat\u00F3rios");
    fs::create_directory(out);

    start("--saida \"" + utf8Of(out) + "\" --nao-abrir");
    EXPECT_EQ(awaitExit(), 0);
    ASSERT_NO_FATAL_FAILURE(expectReportNames(reportNames(out)));
    EXPECT_EQ(
        reportNames(folder.path()),
        (std::vector<std::string>{"Brivanto.ini", utf8Of(out.filename()), "TavelinRelatorio.exe"}));
}

// Each failure in the window program's error box: captioned "Tavelin", the stop icon, the
// engine's or the settings' text with the full-stop rule; nothing written.
TEST_F(ReportExeTest, AnErrorComesInTheWindowProgramsErrorBoxAndLeavesNoFile) {
    struct Case {
        const char* what;
        bool table;  // the register's table is in the data folder
        std::string settings;
        std::string arguments;
        std::string expected;  // the whole text, or a part of it when `whole` is false
        bool whole;
        long exitCode;  // 2 for a command line the program does not take
    };
    const std::string standard =
        "[BDados]\r\nTipo=Standard\r\nCaminho=" + data.path().string() + "\r\n";
    const std::vector<Case> cases{
        {"no register in the folder", false, standard, "--nao-abrir", "Cad_Clientes", false, 1},
        {"a kind written otherwise", true,
         "[BDados]\r\nTipo=standard\r\nCaminho=" + data.path().string() + "\r\n", "--nao-abrir",
         "O tipo de conex\xE3o 'standard' n\xE3o \xE9 conhecido.\n"
         "Valores aceitos: Standard, Interbase, MSSQL, escritos exatamente assim, com as "
         "mai\xFAsculas\n"
         "Chave: Tipo, se\xE7\xE3o [BDados]\n"
         "Arquivo: .\\Brivanto.ini.",
         true, 1},
        {"an option not known", true, standard, "--abrir",
         "Uso: TavelinRelatorio.exe [--saida PASTA] [--nao-abrir].", true, 2},
        {"an output folder that is not there", true, standard, "--saida Nenhuma --nao-abrir",
         "N\xE3o foi poss\xEDvel criar o arquivo.\nArquivo: Nenhuma\\Tavelin-relatorio-", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(data.path())) {
            fs::remove(entry.path());
        }
        if (c.table) {
            makeCaseRegister();
        }
        useSettings(c.settings);
        start(c.arguments);
        const std::optional<ErrorBox> box = answerErrorBox();
        ASSERT_TRUE(box.has_value()) << "an error box";
        EXPECT_EQ(box->caption, "Tavelin");
        EXPECT_TRUE(box->icon) << "the stop icon, the only one the program shows";
        if (c.whole) {
            EXPECT_EQ(box->text, c.expected);
        } else {
            EXPECT_NE(box->text.find(c.expected), std::string::npos) << box->text;
            EXPECT_TRUE(box->text.ends_with(".")) << box->text;
        }
        EXPECT_EQ(box->exitCode, c.exitCode);
        EXPECT_EQ(reportNames(folder.path(), {"Brivanto.ini", "TavelinRelatorio.exe"}),
                  std::vector<std::string>{});
    }
}

}  // namespace
