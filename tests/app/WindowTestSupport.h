#pragma once
// What the tests of the whole program share: the program's window created the way the program
// creates it, in a fresh working directory holding its settings file and its client register
// (a real Paradox table made by the table maker), a click on its button, and ways to read the
// register back without the engine under test.

#include <QString>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/data/Driver.h"
#include "platform/data/EngineConfiguration.h"
#include "platform/ui/TScreen.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ParadoxFixture.h"

namespace apptest {

// The caption of every dialog: the title taken from the test program's file name.
inline const QString kTitle = QStringLiteral("app_tests");
inline const QString kCompletion = QStringLiteral("Processo realizado com sucesso");

// The register as the sample script makes it: the key, the two columns the pass works on and a
// column it must carry along untouched.
inline constexpr const char* kRegisterFields = "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40";

using testsupport::WorkingDirectory;

// The engine's configuration in force for the object's life; the one before it comes back after.
class EngineConfigurationScope {
  public:
    explicit EngineConfigurationScope(data::EngineConfiguration configuration)
        : m_previous(data::EngineConfiguration::current()) {
        data::EngineConfiguration::setCurrent(std::move(configuration));
    }
    ~EngineConfigurationScope() { data::EngineConfiguration::setCurrent(m_previous); }
    EngineConfigurationScope(const EngineConfigurationScope&) = delete;
    EngineConfigurationScope& operator=(const EngineConfigurationScope&) = delete;

  private:
    data::EngineConfiguration m_previous;
};

// A fresh directory as the working directory, where the program looks for ".\Brivanto.ini";
// the window is created, shown and clicked as the operator would.
class WindowTest : public uitest::UiTest {
  protected:
    const std::filesystem::path& dir() const { return m_dir.path(); }
    std::filesystem::path registerFile() const { return dir() / "Cad_Clientes.DB"; }

    // Writes Brivanto.ini in the working directory: "[BDados]" and then `lines` ("Key=value",
    // Windows-1252 bytes), with the line breaks of the Windows program it belongs to.
    void writeSettings(const std::vector<std::string>& lines);
    // Settings for Paradox tables in `location`.
    void writeStandardSettings(const std::filesystem::path& location);
    // The register Cad_Clientes in the working directory, with standard settings pointing at it.
    void makeRegister(const std::vector<testsupport::Row>& rows,
                      const std::string& fields = kRegisterFields,
                      const std::vector<std::string>& options = {});

    // Creates the window as the program does (FormCreate runs) and shows it.
    void createWindow();
    // Clicks "Executar processo"; returns once the handler has run (dialogs are answered by the
    // recording presenter).
    void press();

    // The dialogs shown so far, as "E: text" or "M: text" (E for the error box, M for the
    // message dialog), for comparisons that show the whole story when they fail.
    std::vector<QString> dialogTexts() const;
    // Checks that every dialog so far carried the application title and that the mouse showed
    // the default cursor while it was open, whatever the application-wide setting.
    void expectDialogsCaptionedOverTheDefaultCursor() const;

  private:
    testsupport::TempDir m_dir;
    WorkingDirectory m_workingDirectory{m_dir.path()};
};

// The dialog texts as dialogTexts() gives them; `text` in the program's text (Windows-1252).
QString errorBox(const std::string& text);
QString messageBox(const QString& text);

// A file of the shared Paradox corpus, such as "mtdemo/CUSTOMER.DB"; tests skip when it is absent.
std::filesystem::path corpusFile(const std::string& relative);

// A copy of a file, kept to compare with the file after a pass.
std::string snapshot(const std::filesystem::path& file);

// Where two versions of a Paradox table file differ, from the table file's own layout as the
// independent tools read it: each differing byte is named by its row (logical order, from 0)
// and field, as "3 CGC"; a byte outside every record is named "outside the records".
std::set<std::string> differingCells(const std::string& before,
                                     const std::filesystem::path& afterFile);

// The cells whose values differ between two dumps of the same table, named as differingCells
// names them.
std::set<std::string> changedCells(const testsupport::Dump& before, const testsupport::Dump& after);

// One call the pass made on the client register, with the application-wide cursor of that
// moment: "open", "edit <first column of the row>", "post", "cancel", "next" or "close".
struct TableCall {
    std::string call;
    ui::TCursor cursor;
    bool operator==(const TableCall&) const = default;
};

// A driver named kObservingDriver that hands every operation to the engine's own Paradox driver
// ("STANDARD") and notes each table call in tableCalls(). It lets a test see what the pass does
// and the cursor the operator sees while it runs, on the same files, locks and engine code as
// the program; it changes nothing. Registered with the engine on first use.
inline constexpr const char* kObservingDriver = "OBSERVED";
void registerObservingDriver();
std::vector<TableCall>& tableCalls();

}  // namespace apptest
