// The whole program against real servers: the window created from a settings file of the
// InterBase kind (Firebird) or of the MSSQL kind (PostgreSQL and SQLite behind ODBC data
// sources), Button1 clicked, the dialogs read, and the register read back by a connection of
// its own. Each server's tests skip when its server is not configured.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app/UTavelin.h"
#include "platform/data/Errors.h"
#include "platform/data/odbc/OdbcTexts.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"
#include "tests/app/WindowTestSupport.h"
#include "tests/app/servers/ServerWindowSupport.h"

namespace servertest {
namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::Each;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The register before and after a pass: every kind of row the pass meets. Texts in
// Windows-1252 ("\xE3" is "ã", "\xE7" is "ç").
struct Case {
    ClientRow before;
    ClientRow after;
};

const Case kCases[] = {
    // A CPF, plain digits, no person type: the written form and "F".
    {{"0001", "39053344705", {}, "S\xE3o Jo\xE3o"},
     {"0001", "390.533.447-05", "F", "S\xE3o Jo\xE3o"}},
    // A CNPJ in odd punctuation, no person type: the written form and "J".
    {{"0002", "16.727 230/0001-97", {}, "Confec\xE7\xE3o Ltda"},
     {"0002", "16.727.230/0001-97", "J", "Confec\xE7\xE3o Ltda"}},
    // A person type already set is kept, even when it disagrees with the digit count.
    {{"0003", "390.533.447-05", "J", "Jos\xE9"}, {"0003", "390.533.447-05", "J", "Jos\xE9"}},
    {{"0004", "16727230000197", "F", {}}, {"0004", "16.727.230/0001-97", "F", {}}},
    // Neither 11 nor 14 digits: posted as it was.
    {{"0005", "123456789012", {}, "Doze d\xEDgitos"},
     {"0005", "123456789012", {}, "Doze d\xEDgitos"}},
    {{"0006", "abc", {}, "Sem n\xFAmero"}, {"0006", "abc", {}, "Sem n\xFAmero"}},
    // Empty and NULL numbers stay as they are.
    {{"0007", "", {}, "Vazio"}, {"0007", "", {}, "Vazio"}},
    {{"0008", {}, {}, {}}, {"0008", {}, {}, {}}},
    // On a server an empty person type is not NULL: it is left alone, the number still written.
    {{"0009", "11122233344", "", "Concei\xE7\xE3o"},
     {"0009", "111.222.333-44", "", "Concei\xE7\xE3o"}},
    // Already in the written form: written again, the same.
    {{"0010", "111.222.333-44", {}, "\xC2ngela"}, {"0010", "111.222.333-44", "F", "\xC2ngela"}},
    {{"0011", "16.727.230/0001-97", "J", "Ot\xE1vio"},
     {"0011", "16.727.230/0001-97", "J", "Ot\xE1vio"}},
    {{"0012", "000 000 000/00", {}, "Zeros"}, {"0012", "000.000.000-00", "F", "Zeros"}},
};

std::vector<ClientRow> beforeRows() {
    std::vector<ClientRow> rows;
    for (const Case& c : kCases) {
        rows.push_back(c.before);
    }
    return rows;
}

std::vector<ClientRow> afterRows() {
    std::vector<ClientRow> rows;
    for (const Case& c : kCases) {
        rows.push_back(c.after);
    }
    return rows;
}

// `n` numbered rows whose numbers are CPFs without person type.
std::vector<ClientRow> plainRows(int n) {
    std::vector<ClientRow> rows;
    for (int i = 1; i <= n; ++i) {
        char key[12];
        std::snprintf(key, sizeof key, "%04d", i);
        rows.push_back({key, "39053344705", {}, "Cliente " + std::string(key)});
    }
    return rows;
}

// No text holds the password (an empty one has nothing to find).
void expectNoSecret(const std::vector<std::string>& texts, const std::string& secret) {
    if (!secret.empty()) {
        EXPECT_THAT(texts, Each(Not(HasSubstr(secret))));
    }
}

ClientRow normalised(ClientRow row) {
    row.cgc = "390.533.447-05";
    row.tipo = "F";
    return row;
}

// Standard error, redirected to a file for the object's life.
class StderrCapture {
  public:
    StderrCapture() : m_path(::testing::TempDir() + "tavelin_stderr_" + std::to_string(getpid())) {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        std::FILE* file = std::freopen(m_path.c_str(), "w", stderr);
        EXPECT_NE(file, nullptr);
    }
    ~StderrCapture() { restore(); }
    std::string text() {
        restore();
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

  private:
    void restore() {
        if (m_saved < 0) {
            return;
        }
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    std::string m_path;
    int m_saved = -1;
};

// The program's window in a fresh working directory (apptest::WindowTest), its dialogs in UTF-8.
class ServerWindowBase : public apptest::WindowTest {
  protected:
    std::vector<std::string> shown() const { return utf8Texts(dialogTexts()); }
};

const auto kEveryServer =
    ::testing::Values(ServerKind::Firebird, ServerKind::PostgreSQL, ServerKind::SQLite);

std::string serverName(const ::testing::TestParamInfo<ServerKind>& info) {
    std::ostringstream name;
    PrintTo(info.param, &name);
    return name.str();
}

class ServerWindowTest : public ServerWindowBase, public ::testing::WithParamInterface<ServerKind> {
  protected:
    void SetUp() override {
        if (GetParam() != ServerKind::Firebird) {
            std::ostringstream name;
            PrintTo(GetParam(), &name);
            m_turn.emplace("tavelin_server_window_" + name.str());
        }
        std::string why;
        m_server = makeServer(GetParam(), why);
        if (!m_server) {
            GTEST_SKIP() << why;
        }
    }

    void TearDown() override {
        // The window's connection goes before the register's database.
        if (FTavelin != nullptr) {
            FTavelin->Database1.setConnected(false);
        }
        if (m_server) {
            m_server->releaseHold();
        }
        m_server.reset();
    }

    Server& server() { return *m_server; }

    // The register with `rows`, settings that reach it, and the window created.
    void startWith(const std::vector<ClientRow>& rows) {
        server().createRegister(rows);
        writeSettings(server().settings());
        createWindow();
        ASSERT_EQ(shown(), std::vector<std::string>{}) << "FormCreate connected";
    }

    // The register's fifth row is held by another user: the pass writes the rows before it,
    // waits, and ends with the engine's error; once the row is free a press does the rest.
    void passMeetsAHeldRow() {
        // The held row is one the pass leaves as it is: the pass still edits it, so it meets the
        // lock.
        std::vector<ClientRow> rows = plainRows(10);
        rows[4].cgc = "123456789012";
        std::vector<ClientRow> all;
        for (const ClientRow& row : rows) {
            all.push_back(row.cliente == "0005" ? row : normalised(row));
        }
        startWith(rows);
        server().holdRow("0005");

        press();

        const std::vector<std::string> texts = shown();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_THAT(texts[0], StartsWith("E: " + text::cp1252ToUtf8(data::kRowHeld) + "\n"));
        EXPECT_FALSE(FTavelin->TClientes.active());
        std::vector<ClientRow> expected = rows;
        if (server().locksRows()) {
            std::copy(all.begin(), all.begin() + 4, expected.begin());
        }
        EXPECT_EQ(server().readRegister(), expected);

        server().releaseHold();
        press();
        EXPECT_EQ(shown().back(), kCompletion);
        EXPECT_EQ(server().readRegister(), all);
    }

    // The server ends the pass's connection while it waits for a held row: the rows before it
    // stay written, no row is half-written, and a later press connects again and completes.
    void passLosesItsConnection() {
        const std::function<void()> endConnection = server().connectionEnder();
        if (!endConnection) {
            GTEST_SKIP() << "no server to end the connection: the database is a file";
        }
        const std::vector<ClientRow> rows = plainRows(10);
        std::vector<ClientRow> firstFour = rows;
        std::vector<ClientRow> all;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            all.push_back(normalised(rows[i]));
            if (i < 4) {
                firstFour[i] = all.back();
            }
        }
        startWith(rows);
        server().holdRow("0005");

        // The pass waits for row 0005 (so it is part-way, at a known row) when the server drops
        // its connection.
        auto ended = std::async(std::launch::async, endConnection);
        press();
        ended.get();
        server().releaseHold();

        std::vector<std::string> texts = shown();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_THAT(texts[0], AllOf(StartsWith("E: "), HasSubstr(server().endedConnectionText()),
                                    EndsWith("\n" + text::cp1252ToUtf8(data::kConnectionLost))));
        expectNoSecret(texts, server().password());
        EXPECT_FALSE(FTavelin->TClientes.active());
        EXPECT_EQ(server().readRegister(), firstFour) << "posted rows stay, no row half-written";

        // The database let the dead connection go: a later press on the same window connects
        // again and completes the pass.
        EXPECT_FALSE(FTavelin->Database1.connected());
        press();
        texts = shown();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1], kCompletion);
        EXPECT_EQ(server().readRegister(), all);
    }

  private:
    std::optional<TurnLock> m_turn;
    std::unique_ptr<Server> m_server;
};

INSTANTIATE_TEST_SUITE_P(Servers, ServerWindowTest, kEveryServer, serverName);

TEST_P(ServerWindowTest, APassNormalisesEveryRowAndASecondChangesNothing) {
    startWith(beforeRows());

    press();
    EXPECT_EQ(shown(), std::vector<std::string>{kCompletion});
    EXPECT_EQ(server().readRegister(), afterRows());

    press();
    EXPECT_EQ(shown(), std::vector<std::string>(2, kCompletion));
    EXPECT_EQ(server().readRegister(), afterRows());
    EXPECT_FALSE(FTavelin->TClientes.active());
    EXPECT_TRUE(FTavelin->Database1.connected());
}

TEST_P(ServerWindowTest, AnEmptyRegisterEndsWithTheCompletionMessage) {
    startWith({});
    press();
    EXPECT_EQ(shown(), std::vector<std::string>{kCompletion});
}

TEST_P(ServerWindowTest, AWrongPasswordIsReportedWithoutShowingAnyPassword) {
    const std::string wrong = "Senh@Err4da-7391";
    const auto settings = server().wrongPasswordSettings(wrong);
    if (!settings) {
        GTEST_SKIP() << "this data source takes no password";
    }
    server().createRegister(beforeRows());
    writeSettings(*settings);
    std::string logged;
    {
        StderrCapture capture;
        createWindow();
        press();
        logged = capture.text();
    }

    const std::vector<std::string> texts = shown();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_THAT(texts[0], AllOf(StartsWith("E: "), HasSubstr("password")));
    EXPECT_EQ(texts[1], texts[0]) << "the press connects again and fails the same way";
    for (const std::string& secret : {wrong, server().password(), encodePassword(wrong)}) {
        expectNoSecret(texts, secret);
        expectNoSecret({logged}, secret);
    }
    EXPECT_FALSE(FTavelin->Database1.connected());
    EXPECT_EQ(server().readRegister(), beforeRows());
}

TEST_P(ServerWindowTest, AnUnreachableServerIsReportedAtStartAndAtEachPress) {
    server().createRegister(beforeRows());
    writeSettings(server().unreachableSettings());
    createWindow();
    press();

    const std::vector<std::string> texts = shown();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_THAT(texts[0], AllOf(StartsWith("E: "), HasSubstr(server().unreachableText())));
    EXPECT_EQ(texts[1], texts[0]);
    expectNoSecret(texts, server().password());
    EXPECT_FALSE(FTavelin->Database1.connected());
    EXPECT_EQ(server().readRegister(), beforeRows());
}

TEST_P(ServerWindowTest, AMissingRegisterIsTheEnginesError) {
    startWith({});
    server().dropRegister();
    press();

    EXPECT_EQ(shown(), std::vector<std::string>{errorBox(server().missingRegisterText())});
    EXPECT_FALSE(FTavelin->TClientes.active());
}

TEST_P(ServerWindowTest, ARegisterWithoutTipoIsRefusedBeforeAnyRowIsTouched) {
    std::vector<ClientRow> rows = beforeRows();
    for (ClientRow& row : rows) {
        row.tipo.reset();
    }
    server().createRegister(rows, false);
    writeSettings(server().settings());
    createWindow();
    press();

    EXPECT_EQ(shown(), std::vector<std::string>{errorBox("TClientes: Field 'Tipo' not found")});
    EXPECT_EQ(server().readRegister(), rows);
}

TEST_P(ServerWindowTest, ARowAnotherUserHoldsEndsThePassAfterTheWaitAndEarlierRowsStay) {
    passMeetsAHeldRow();
}

TEST_P(ServerWindowTest, AConnectionTheServerEndsMidPassIsReportedAndLeavesNoPartialRow) {
    passLosesItsConnection();
}

TEST_P(ServerWindowTest, ARowTheServerRefusesIsNamedByItsTableAndKey) {
    std::vector<ClientRow> rows = plainRows(3);
    rows[1].cgc = "52998224725";
    server().createRegister(rows);
    server().refuseCgc("529.982.247-25");
    writeSettings(server().settings());
    createWindow();

    press();

    const std::vector<std::string> texts = shown();
    ASSERT_EQ(texts.size(), 1u);
    const std::string lower = text::asciiLower(texts[0]);
    EXPECT_THAT(lower, AllOf(StartsWith("e: "), HasSubstr("cad_clientes"),
                             HasSubstr("\nchave: cliente = '0002'")))
        << "the table and the client to mend: " << texts[0];
    const std::string putBack = text::cp1252ToUtf8(data::rowsPutBackLine(1));
    EXPECT_THAT(texts[0], Not(HasSubstr(putBack.substr(putBack.find(" a ser como eram")))))
        << "each row commits by itself";
}

// The same program with the engine's configuration setting a commit group of kGroupRows rows for
// both server drivers: the held row, the lost connection and a failure mid-group. With groups of
// three the held fifth row is met in the second group, after its fourth row was posted: that row
// is written only if the group commits before the wait.
class ServerWindowGroupTest : public ServerWindowTest {
  protected:
    static constexpr std::size_t kGroupRows = 3;

    void SetUp() override {
        data::EngineConfiguration configuration = data::EngineConfiguration::builtIn();
        for (const char* driver : {"INTRBASE", "MSSQL"}) {
            configuration.driverSettings[driver] = {{"COMMIT GROUP", std::to_string(kGroupRows)}};
        }
        m_engine.emplace(std::move(configuration));
        ServerWindowTest::SetUp();
    }

  private:
    std::optional<apptest::EngineConfigurationScope> m_engine;
};

INSTANTIATE_TEST_SUITE_P(Servers, ServerWindowGroupTest, kEveryServer, serverName);

TEST_P(ServerWindowGroupTest, APassNormalisesEveryRowAndASecondChangesNothing) {
    startWith(beforeRows());
    press();
    press();
    EXPECT_EQ(shown(), std::vector<std::string>(2, kCompletion));
    EXPECT_EQ(server().readRegister(), afterRows());
}

TEST_P(ServerWindowGroupTest, ARowAnotherUserHoldsCommitsTheGroupBeforeTheWait) {
    passMeetsAHeldRow();
}

TEST_P(ServerWindowGroupTest, AConnectionEndedDuringTheWaitLeavesTheCommittedGroupsOnly) {
    passLosesItsConnection();
}

TEST_P(ServerWindowGroupTest, AFailureMidGroupLeavesTheGroupOldAndEveryEarlierGroupNew) {
    // Groups of three: rows 1-3 commit, then row 6 is refused by the database, so rows 4 and 5,
    // written in the same group, are rolled back with it.
    std::vector<ClientRow> rows = plainRows(10);
    rows[5].cgc = "52998224725";
    server().createRegister(rows);
    server().refuseCgc("529.982.247-25");
    writeSettings(server().settings());
    createWindow();

    press();

    std::vector<std::string> texts = shown();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_THAT(texts[0], AllOf(StartsWith("E: "),
                                EndsWith(text::cp1252ToUtf8(data::rowsPutBackLine(2)).substr(1))));
    EXPECT_FALSE(FTavelin->TClientes.active());
    std::vector<ClientRow> expected = rows;
    for (std::size_t i = 0; i < kGroupRows; ++i) {
        expected[i] = normalised(rows[i]);
    }
    EXPECT_EQ(server().readRegister(), expected);

    // The next press, once the database takes the value, does the rest.
    server().acceptEveryCgc();
    press();
    texts = shown();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], kCompletion);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        expected[i] = normalised(rows[i]);
    }
    expected[5].cgc = "529.982.247-25";
    EXPECT_EQ(server().readRegister(), expected);
}

TEST_P(ServerWindowGroupTest, AClientKilledMidGroupLeavesNoRowHalfWritten) {
    // The pass in a process of its own, with groups of 50 rows, killed once two groups are
    // committed: the server rolls the group in hand back when the connection drops.
    constexpr int kRows = 9000;
    constexpr long kGroup = 50;
    server().createPlainRegister(kRows);
    writeSettings(server().settings());
    const std::string settingsFile = (dir() / "Brivanto.ini").string();
    const std::string group = "COMMIT GROUP=" + std::to_string(kGroup);
    const char* argv[] = {TAVELIN_SERVER_PASS_CHILD, settingsFile.c_str(), group.c_str(), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    // Each condition is true or false for every row (never unknown), and each check is one
    // statement: a commit the server was already making when the client died may still land.
    const std::string newRow = "CGC = '390.533.447-05' AND COALESCE(Tipo, '-') = 'F'";
    const std::string oldRow = "CGC = '39053344705' AND Tipo IS NULL";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server().countRows(newRow) < 2 * kGroup && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the pass ended before it was killed";

    EXPECT_EQ(server().countRows("NOT ((" + newRow + ") OR (" + oldRow + "))"), 0)
        << "a row is half-written";
    EXPECT_EQ(
        server().countRows(newRow + " AND Cliente > (SELECT MIN(Cliente) FROM Cad_Clientes WHERE " +
                           oldRow + ")"),
        0)
        << "a written row follows one left as it was";
    const long written = server().countRows(newRow);
    EXPECT_GE(written, 2 * kGroup);
    EXPECT_LT(written, kRows) << "the kill came after the pass";

    // Nothing of the killed client stays held: the program's pass does the rest.
    createWindow();
    press();
    EXPECT_EQ(shown(), std::vector<std::string>{kCompletion});
    EXPECT_EQ(server().countRows(newRow), kRows);
}

// No server is involved: the alias is looked up among the engine's aliases and the ODBC data
// sources, and none has this name.
class UnknownAliasTest : public ServerWindowBase {};

TEST_F(UnknownAliasTest, AnUnknownAliasIsReportedAtStartAndAtEachPress) {
    writeSettings({"Tipo=MSSQL", "Caminho=SemTalAlias", "UsuarioBD=sa", "SenhaBD=Sim",
                   "SenhaCriptografada=" + encodePassword("segredo")});
    createWindow();
    press();

    const std::string unknown =
        std::string(data::kUnknownAlias) + "\n" + data::aliasLines("SemTalAlias") + "\n" +
        odbc::texts::kNoSuchDataSource + "\n" + odbc::texts::whereDataSourcesAreDefined();
    EXPECT_EQ(shown(), std::vector<std::string>(2, errorBox(unknown)));
}

}  // namespace
}  // namespace servertest
