// A pass that an error ends part-way, as the operator meets it: the register is left closed and
// the arrow cursor restored before the error box; no completion message; rows posted before
// keep their new values; the next press starts again from the first row.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>

#include "app/UTavelin.h"
#include "platform/data/Errors.h"
#include "platform/data/TTable.h"
#include "platform/data/paradox/ParadoxTexts.h"
#include "platform/ui/qt/AnsiText.h"
#include "tests/app/WindowTestSupport.h"
#include "tests/support/ParadoxRegister.h"

namespace {

using apptest::errorBox;
using apptest::messageBox;
using apptest::TableCall;
using testsupport::Row;

class WindowFailureTest : public apptest::WindowTest {
  protected:
    // What every failed pass leaves: the register closed, the arrow, and the error box shown
    // over the arrow setting.
    void expectAbandonedPass() {
        EXPECT_FALSE(FTavelin->TClientes.active());
        EXPECT_EQ(ui::screen().cursor(), ui::crArrow);
        EXPECT_EQ(overrideShape(), Qt::ArrowCursor);
        for (const uitest::RecordedDialog& dialog : presenter.dialogs) {
            EXPECT_EQ(dialog.cursorSetting, ui::crArrow);
        }
        expectDialogsCaptionedOverTheDefaultCursor();
    }

    // Sends the window's register through the observing driver, with an empty call log.
    void observeTheRegister() {
        apptest::registerObservingDriver();
        FTavelin->Database1.setConnected(false);
        FTavelin->Database1.setDriverName(apptest::kObservingDriver);
        apptest::tableCalls().clear();
    }
};

TEST_F(WindowFailureTest, ARegisterWithoutTipoIsRefusedBeforeAnyRowIsTouched) {
    makeRegister({{"0001", "39053344705", "A"}, {"0002", "16727230000197", "B"}},
                 "Cliente:A4:key,CGC:A20,Nome:A40");
    createWindow();
    const std::string before = apptest::snapshot(registerFile());

    press();
    press();

    EXPECT_EQ(dialogTexts(),
              std::vector<QString>(2, errorBox("TClientes: Field 'Tipo' not found.")));
    expectAbandonedPass();
    EXPECT_EQ(apptest::snapshot(registerFile()), before);
}

TEST_F(WindowFailureTest, AWriteProtectedRegisterIsReportedAtTheFirstEdit) {
    makeRegister({{"0001", "39053344705", "", "A"}});
    {
        // The header's write-protected flag, as Paradox sets it.
        std::fstream file(registerFile(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0x38);
        file.put('\x01');
        ASSERT_TRUE(file.good());
    }
    createWindow();
    const std::string before = apptest::snapshot(registerFile());

    press();

    EXPECT_EQ(
        dialogTexts(),
        std::vector<QString>{errorBox("TClientes: Cannot modify a read-only dataset.\n" +
                                      data::tableLine(registerFile().string()) + "\n" +
                                      data::reasonLine(paradox::texts::kWriteProtected) + ".")});
    expectAbandonedPass();
    EXPECT_EQ(apptest::snapshot(registerFile()), before);
}

TEST_F(WindowFailureTest, AFailedPostCancelsTheRowClosesTheRegisterThenReports) {
    // A CGC column of 14 characters holds a written CPF but not a written CNPJ.
    makeRegister({{"0001", "39053344705", ""}, {"0002", "16727230000197", ""}, {"0003", "1", ""}},
                 "Cliente:A4:key,CGC:A14,Tipo:A1");
    createWindow();
    observeTheRegister();

    press();

    constexpr ui::TCursor busy = ui::crHourGlass;
    const std::vector<TableCall> failedPass{
        {"open", busy},      {"edit 0001", busy}, {"post", busy},   {"next", busy},
        {"edit 0002", busy}, {"post", busy},      {"cancel", busy}, {"close", busy},
    };
    EXPECT_EQ(apptest::tableCalls(), failedPass)
        << "the row's edit is cancelled and the register closed under the busy cursor";
    ASSERT_EQ(presenter.dialogs.size(), 1u) << "one error box and no completion message";
    EXPECT_EQ(presenter.dialogs[0].kind, uitest::RecordedDialog::Kind::Error);
    // The wording itself, once: what is wrong, the table and the row to mend as the ERP shows
    // it, and what to do.
    EXPECT_EQ(
        presenter.dialogs[0].text,
        ui::fromAnsi("O valor \xE9 mais longo que o campo.\nCampo: CGC\nTamanho do campo: 14\n"
                     "Tamanho do valor: 18\nTabela: " +
                     registerFile().string() +
                     "\nChave: Cliente = '0002'\nPara continuar, aumente o campo CGC para "
                     "pelo menos 18 caracteres no programa que mant\xE9m o banco de dados e "
                     "pressione o bot\xE3o de novo."))
        << "the table and the row to mend";
    expectAbandonedPass();
    EXPECT_EQ(
        testsupport::dumpTable(registerFile()).rows,
        (std::vector<Row>{
            {"0001", "390.533.447-05", "F"}, {"0002", "16727230000197", ""}, {"0003", "1", ""}}));

    apptest::tableCalls().clear();
    press();

    EXPECT_EQ(apptest::tableCalls(), failedPass) << "the next press starts from the first row";
    EXPECT_EQ(presenter.dialogs.size(), 2u);
}

// 1 KiB blocks hold 15 rows of the register; the row another process holds stands in the
// second block, so the first block is treated before the pass reaches it, whether the engine
// locks rows or whole blocks.
constexpr int kRows = 20;
constexpr int kRowsOfTheFirstBlock = 15;
constexpr int kHeldRow = 17;

std::vector<Row> lockTestRows() {
    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i) {
        char code[12];
        std::snprintf(code, sizeof code, "%04d", i + 1);
        rows.push_back({code, "390533447" + std::to_string(10 + i), "", "Nome"});
    }
    return rows;
}

// Another Tavelin process, with the register open and kHeldRow in edit mode until killed.
pid_t holdRowInAnotherProcess(const std::filesystem::path& dir) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t holder = ::fork();
    if (holder == 0) {
        // Under a database name of its own: the forked process still holds the window's.
        testsupport::ParadoxRegister other(dir);
        other.database.setDatabaseName("Outro");
        other.clientes.setDatabaseName("Outro");
        data::TTable& clientes = other.clientes;
        clientes.open();
        for (int i = 0; i < kHeldRow; ++i) {
            clientes.next();
        }
        clientes.edit();
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char signal = 0;
    const bool held = ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
    if (!held) {
        ::waitpid(holder, nullptr, 0);
        return -1;
    }
    return holder;
}

TEST_F(WindowFailureTest, ARowLockedByAnotherProcessEndsThePassAndTheNextPressCompletes) {
    const std::vector<Row> rows = lockTestRows();
    makeRegister(rows, apptest::kRegisterFields, {"--block-size", "1"});
    createWindow();
    const pid_t holder = holdRowInAnotherProcess(dir());
    ASSERT_GT(holder, 0);

    press();  // waits the engine's bounded time for the row, then gives up

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_EQ(presenter.dialogs.size(), 1u);
    EXPECT_EQ(presenter.dialogs[0].kind, uitest::RecordedDialog::Kind::Error);
    EXPECT_TRUE(presenter.dialogs[0].text.startsWith(ui::fromAnsi(data::kRowHeld) + "\n"))
        << presenter.dialogs[0].text.toStdString();
    expectAbandonedPass();
    const std::vector<Row> afterFailure = testsupport::dumpTable(registerFile()).rows;
    ASSERT_EQ(afterFailure.size(), rows.size());
    for (int i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i);
        if (i < kRowsOfTheFirstBlock) {
            EXPECT_EQ(afterFailure[i][2], "F") << "rows posted before keep their new values";
        } else if (i >= kHeldRow) {
            EXPECT_EQ(afterFailure[i], rows[i]) << "the pass ended before this row";
        }
    }

    press();

    EXPECT_EQ(dialogTexts().back(), messageBox(apptest::kCompletion));
    const std::vector<Row> afterRetry = testsupport::dumpTable(registerFile()).rows;
    for (int i = 0; i < kRows; ++i) {
        EXPECT_EQ(afterRetry[i][1], "390.533.447-" + std::to_string(10 + i));
        EXPECT_EQ(afterRetry[i][2], "F");
    }
    std::string report;
    EXPECT_TRUE(testsupport::checkTable(registerFile(), &report)) << report;
}

}  // namespace
