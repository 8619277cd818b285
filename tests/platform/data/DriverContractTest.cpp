// The contract of Driver.h, run the same way on every back end: the Paradox driver with each
// lock scope (tables made by the table maker), Firebird, and PostgreSQL and SQLite behind ODBC,
// each server both committing every post and with commit groups of three rows.
// A server back end skips when its test server is not configured (scripts/servers/*.sh write
// the variables it reads).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/data/Driver.h"
#include "platform/data/Errors.h"
#include "platform/data/interbase/InterbaseDriver.h"
#include "platform/data/odbc/ConnectionString.h"
#include "platform/data/odbc/OdbcDriver.h"
#include "platform/data/paradox/ParadoxDriver.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"
#include "tests/platform/data/interbase/ScratchDatabase.h"
#include "tests/platform/data/odbc/RawConnection.h"
#include "tests/support/ParadoxFixture.h"
#include "tests/support/TempDir.h"

namespace {

using data::FieldValue;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// One row of the test table; texts in Windows-1252, as the driver gives them.
struct Client {
    std::string cliente;  // the key
    FieldValue cgc;
    FieldValue tipo;
    FieldValue nome;
};

std::string utf8(const std::string& cp1252) {
    return text::cp1252ToUtf8(cp1252);
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What the suite asks of a back end: a table of its own, opened through the driver under test,
// and another user of the same table.
class Backend {
  public:
    virtual ~Backend() = default;

    // True when the store has no empty text: an empty value reads back as null (Paradox).
    virtual bool emptyTextIsNull() const { return false; }
    // True for a database server (SQL, keys that may change, the row's key in every error).
    virtual bool isServer() const { return true; }
    // True when another user's lock holds one row (not a block of rows, not the database).
    virtual bool locksSingleRows() const { return true; }
    // The commit group the driver is given (1: every post commits).
    virtual int commitGroup() const { return 1; }
    // The least time an edit waits for a row another user holds before it is refused.
    virtual std::chrono::milliseconds leastLockWait() const { return {}; }
    // True when the read-only table createReadOnly() makes has a key, so that its rows are named
    // in messages.
    virtual bool readOnlyTableHasKey() const { return false; }

    // Makes the table: Cliente (4 characters, the key), CGC (20), Tipo (1), Nome (40).
    virtual void create(const std::vector<Client>& rows) = 0;
    // Makes the table with the same rows as one the store lets this user read only.
    virtual void createReadOnly(const std::vector<Client>& rows) = 0;
    // Opens the table through the driver, on a connection of its own opened in `mode`.
    virtual std::unique_ptr<data::TableCursor> open(
        data::OpenMode mode = data::OpenMode::ReadWrite) = 0;
    // The store's files, names and bytes, where the table lives in files of its own; "" for a
    // server.
    virtual std::string storedFiles() const { return {}; }
    // Another user locks the row of `cliente` for writing and keeps it until releaseRow().
    virtual void holdRow(const std::string& cliente) = 0;
    virtual void releaseRow() = 0;
    // Another user gives the row of `from` the key `to`: the row the cursor read is gone.
    virtual void changeKey(const std::string& from, const std::string& to) = 0;
    // Another user writes `assignment` ("Tipo = 'J'") to the row of `cliente` and commits (a
    // server's SQL).
    virtual void anotherUserSets(const std::string& cliente, const std::string& assignment) = 0;
    // The CGC of the row of `cliente` as another user reads it at once (a server's SQL).
    virtual FieldValue anotherUserReadsCgc(const std::string& cliente) = 0;
    // Whether another user could lock the row of `cliente` at once (releasing it again), or
    // nullopt when the store's locks do not tell one row from another (SQLite locks the whole
    // database).
    virtual std::optional<bool> rowIsFree(const std::string& cliente) = 0;
};

// ---- Paradox --------------------------------------------------------------------------------

class ParadoxBackend final : public Backend {
  public:
    explicit ParadoxBackend(paradox::LockScope scope) : m_scope(scope) {}

    bool emptyTextIsNull() const override { return true; }
    bool isServer() const override { return false; }
    bool locksSingleRows() const override { return false; }
    bool readOnlyTableHasKey() const override { return true; }

    void create(const std::vector<Client>& rows) override {
        std::vector<testsupport::Row> cells;
        for (const Client& row : rows) {
            cells.push_back({utf8(row.cliente), utf8(row.cgc.value_or("")),
                             utf8(row.tipo.value_or("")), utf8(row.nome.value_or(""))});
        }
        testsupport::makeTable(m_dir.path(), "Clientes", "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40",
                               cells);
    }

    void createReadOnly(const std::vector<Client>& rows) override {
        create(rows);
        // The header's write-protection byte, as Paradox sets it.
        std::fstream file(m_dir.path() / "Clientes.DB",
                          std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0x38);
        file.put(1);
    }

    std::unique_ptr<data::TableCursor> open(data::OpenMode mode) override {
        const auto driver = paradox::makeDriver({std::chrono::milliseconds(100), m_scope});
        return driver->connect({{"PATH", m_dir.path().string()}}, "", mode)->openTable("Clientes");
    }

    std::string storedFiles() const override {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        std::string stored;
        for (const std::filesystem::path& file : files) {
            stored += file.filename().string() + "\n" + testsupport::readFileBytes(file) + "\n";
        }
        return stored;
    }

    void holdRow(const std::string& cliente) override {
        m_holder = open(data::OpenMode::ReadWrite);
        while (m_holder->value(0) != cliente) {
            m_holder->next();
        }
        m_holder->edit();
    }

    void releaseRow() override {
        m_holder->cancel();
        m_holder.reset();
    }

    void changeKey(const std::string& from, const std::string& to) override {
        const std::filesystem::path table = m_dir.path() / "Clientes.DB";
        std::string bytes = testsupport::readFileBytes(table);
        const std::size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, from.size(), to);
        std::ofstream(table, std::ios::binary | std::ios::in | std::ios::out) << bytes;
    }

    void anotherUserSets(const std::string&, const std::string&) override {
        FAIL() << "a Paradox table has no SQL";
    }
    std::optional<bool> rowIsFree(const std::string&) override { return std::nullopt; }
    FieldValue anotherUserReadsCgc(const std::string&) override {
        ADD_FAILURE() << "a Paradox table has no SQL";
        return std::nullopt;
    }

  private:
    paradox::LockScope m_scope;
    testsupport::TempDir m_dir;
    std::unique_ptr<data::TableCursor> m_holder;
};

// ---- Firebird -------------------------------------------------------------------------------

std::string sqlText(const FieldValue& value) {
    return odbc::testing::sqlLiteral(value);
}

class FirebirdBackend final : public Backend {
  public:
    FirebirdBackend(const interbase::test::ServerSettings& server, int commitGroup)
        : m_server(server), m_db(server), m_commitGroup(commitGroup) {}

    int commitGroup() const override { return m_commitGroup; }

    void create(const std::vector<Client>& rows) override { make(rows, "NOT NULL PRIMARY KEY"); }
    void createReadOnly(const std::vector<Client>& rows) override { make(rows, ""); }

    std::unique_ptr<data::TableCursor> open(data::OpenMode mode) override {
        data::ParamList params = m_db.params(1);
        params.push_back({"COMMIT GROUP", std::to_string(m_commitGroup)});
        return interbase::makeDriver()
            ->connect(params, m_server.password, mode)
            ->openTable("Clientes");
    }

    void holdRow(const std::string& cliente) override {
        m_db.admin().executeHeld("UPDATE CLIENTES SET NOME = NOME WHERE CLIENTE = '" + cliente +
                                 "'");
    }
    void releaseRow() override { m_db.admin().commit(); }

    void changeKey(const std::string& from, const std::string& to) override {
        m_db.admin().execute("UPDATE CLIENTES SET CLIENTE = '" + to + "' WHERE CLIENTE = '" + from +
                             "'");
    }

    void anotherUserSets(const std::string& cliente, const std::string& assignment) override {
        m_db.admin().execute("UPDATE CLIENTES SET " + assignment + " WHERE CLIENTE = '" + cliente +
                             "'");
    }

    FieldValue anotherUserReadsCgc(const std::string& cliente) override {
        return m_db.admin()
            .query("SELECT CGC FROM CLIENTES WHERE CLIENTE = '" + cliente + "'")
            .at(0)
            .at(0);
    }

    std::optional<bool> rowIsFree(const std::string& cliente) override {
        // The administrator's transactions do not wait for a lock.
        try {
            anotherUserSets(cliente, "NOME = NOME");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

  private:
    void make(const std::vector<Client>& rows, const std::string& key) {
        // The scratch database is in WIN1252: the literals go in as the driver's bytes.
        m_db.admin().execute("CREATE TABLE CLIENTES (CLIENTE VARCHAR(4) " + key +
                             ", CGC VARCHAR(20), TIPO VARCHAR(1), NOME VARCHAR(40))");
        for (const Client& row : rows) {
            m_db.admin().execute("INSERT INTO CLIENTES VALUES (" + sqlText(row.cliente) + ", " +
                                 sqlText(row.cgc) + ", " + sqlText(row.tipo) + ", " +
                                 sqlText(row.nome) + ")");
        }
    }

    interbase::test::ServerSettings m_server;
    interbase::test::ScratchDatabase m_db;
    int m_commitGroup;
};

// ---- ODBC: PostgreSQL and SQLite -------------------------------------------------------------

FieldValue utf8Value(const FieldValue& value) {
    return value ? FieldValue(utf8(*value)) : std::nullopt;
}

class OdbcBackend final : public Backend {
  public:
    // `dsn`, `user` and `password` log the driver in; `raw` is the connection string of the
    // other user. `table` is a name no other test uses at the same time.
    OdbcBackend(std::string dsn, std::string user, std::string password, std::string raw,
                std::string table, std::string file, int commitGroup)
        : m_commitGroup(commitGroup),
          m_dsn(std::move(dsn)),
          m_user(std::move(user)),
          m_password(std::move(password)),
          m_rawString(std::move(raw)),
          m_table(std::move(table)),
          m_file(std::move(file)),
          m_raw(m_rawString) {
        m_raw.execute("DROP TABLE IF EXISTS " + m_table);
    }

    ~OdbcBackend() override {
        m_other.reset();
        try {
            m_raw.execute("DROP TABLE IF EXISTS " + m_table);
        } catch (const std::exception&) {
            // A test that failed may leave its scratch table; its name is its own.
        }
        if (!m_file.empty()) {
            std::remove(m_file.c_str());
            std::remove((m_file + ".odbc.ini").c_str());
        }
    }

    int commitGroup() const override { return m_commitGroup; }
    bool locksSingleRows() const override { return m_file.empty(); }  // SQLite: the database
    // LOCK TIMEOUT=1 below.
    std::chrono::milliseconds leastLockWait() const override {
        return std::chrono::milliseconds(900);
    }

    void create(const std::vector<Client>& rows) override { make(rows, "NOT NULL PRIMARY KEY"); }
    void createReadOnly(const std::vector<Client>& rows) override { make(rows, ""); }

    std::unique_ptr<data::TableCursor> open(data::OpenMode mode) override {
        const auto driver = odbc::makeDriver();
        data::ParamList params = driver->defaultParams();
        for (data::Param& p : params) {
            if (p.name == "ODBC DSN") {
                p.value = m_dsn;
            } else if (p.name == "USER NAME") {
                p.value = m_user;
            } else if (p.name == "LOCK TIMEOUT") {
                p.value = "1";
            } else if (p.name == "COMMIT GROUP") {
                p.value = std::to_string(m_commitGroup);
            }
        }
        return driver->connect(params, m_password, mode)->openTable(m_table);
    }

    void holdRow(const std::string& cliente) override {
        m_other = std::make_unique<odbc::testing::RawConnection>(m_rawString);
        m_other->setAutocommit(false);
        m_other->execute("UPDATE " + m_table + " SET Nome = Nome WHERE Cliente = '" + cliente +
                         "'");
    }
    void releaseRow() override {
        m_other->rollback();
        m_other.reset();
    }

    void changeKey(const std::string& from, const std::string& to) override {
        m_raw.execute("UPDATE " + m_table + " SET Cliente = '" + to + "' WHERE Cliente = '" + from +
                      "'");
    }

    void anotherUserSets(const std::string& cliente, const std::string& assignment) override {
        m_raw.execute("UPDATE " + m_table + " SET " + assignment + " WHERE Cliente = '" + cliente +
                      "'");
    }

    FieldValue anotherUserReadsCgc(const std::string& cliente) override {
        return m_raw.scalar("SELECT CGC FROM " + m_table + " WHERE Cliente = '" + cliente + "'");
    }

    std::optional<bool> rowIsFree(const std::string& cliente) override {
        if (m_file.empty()) {
            try {
                m_raw.scalar("SELECT Cliente FROM " + m_table + " WHERE Cliente = '" + cliente +
                             "' FOR UPDATE NOWAIT");
                return true;
            } catch (const std::exception&) {
                return false;
            }
        }
        return std::nullopt;  // SQLite locks the database
    }

  private:
    void make(const std::vector<Client>& rows, const std::string& key) {
        m_raw.execute("CREATE TABLE " + m_table + " (Cliente VARCHAR(4) " + key +
                      ", CGC VARCHAR(20), Tipo VARCHAR(1), Nome VARCHAR(40))");
        // Inserted last key first: the order the driver walks is its own.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            m_raw.execute("INSERT INTO " + m_table + " VALUES (" + sqlText(row->cliente) + ", " +
                          sqlText(utf8Value(row->cgc)) + ", " + sqlText(utf8Value(row->tipo)) +
                          ", " + sqlText(utf8Value(row->nome)) + ")");
        }
    }

    int m_commitGroup;
    std::string m_dsn;
    std::string m_user;
    std::string m_password;
    std::string m_rawString;
    std::string m_table;
    std::string m_file;
    odbc::testing::RawConnection m_raw;
    std::unique_ptr<odbc::testing::RawConnection> m_other;
};

// ---- The configurations ---------------------------------------------------------------------

// Makes the back end for one test, or says in `why` why it cannot run here.
using BackendMaker = std::function<std::unique_ptr<Backend>(std::string& why)>;

struct Configuration {
    const char* label;
    BackendMaker make;
};

void PrintTo(const Configuration& configuration, std::ostream* out) {
    *out << configuration.label;
}

// Each test runs in a process of its own: its process id names its scratch table and file.
std::string scratchName() {
    return "contract_" + std::to_string(::getpid());
}

// The back ends of the servers, with a commit group of `group` rows.
std::unique_ptr<Backend> firebird(int group, std::string& why) {
#ifdef _WIN32
    // Debian has no Windows Firebird client (fbclient.dll) to run the driver with.
    (void)group;
    why = "Firebird is not reached from the Windows edition's tests";
    return nullptr;
#else
    const auto server = interbase::test::serverSettings();
    if (!server) {
        why =
            "Firebird not configured: TAVELIN_TEST_FB_HOST is unset "
            "(scripts/servers/firebird.sh start writes it)";
        return nullptr;
    }
    return std::make_unique<FirebirdBackend>(*server, group);
#endif
}

std::unique_ptr<Backend> postgres(int group, std::string& why) {
    const std::string dsn = env("TAVELIN_TEST_PG_DSN");
    if (dsn.empty()) {
        why =
            "PostgreSQL not configured: TAVELIN_TEST_PG_DSN is unset "
            "(scripts/servers/postgres.sh start writes it)";
        return nullptr;
    }
    const std::string user = env("TAVELIN_TEST_PG_USER");
    const std::string password = env("TAVELIN_TEST_PG_PASSWORD");
    std::string raw;
    odbc::appendAttribute(raw, "DSN", dsn);
    odbc::appendAttribute(raw, "UID", user);
    odbc::appendAttribute(raw, "PWD", password);
    return std::make_unique<OdbcBackend>(dsn, user, password, raw, scratchName(), "", group);
}

std::unique_ptr<Backend> sqlite(int group, std::string& why) {
#ifdef _WIN32
    // The data source below is a file of the test's own, named by ODBCINI in this process:
    // under Wine that never reaches the host's unixODBC, which serves the data sources.
    (void)group;
    why = "SQLite is not reached from the Windows edition's tests";
    return nullptr;
#else
    const std::string driver = env("TAVELIN_TEST_SQLITE_DRIVER");
    if (driver.empty()) {
        why =
            "SQLite not configured: TAVELIN_TEST_SQLITE_DRIVER is unset "
            "(scripts/servers/postgres.sh start writes it)";
        return nullptr;
    }
    // A data source of the test's own names its scratch file (the variable is the test
    // process's own). Its Timeout matches the LOCK TIMEOUT the suite gives the driver: the
    // SQLite ODBC driver waits for a held database as long as that says (100 s unless set),
    // whatever the session's busy_timeout.
    const std::string file = ::testing::TempDir() + "tavelin_" + scratchName() + ".sqlite";
    std::remove(file.c_str());
    const std::string dsn = "TavelinContractSQLite";
    const std::string ini = file + ".odbc.ini";
    std::ofstream(ini) << "[" << dsn << "]\nDriver=" << driver
                       << "\nTimeout=1000\nDatabase=" << file << "\n";
    ::setenv("ODBCINI", ini.c_str(), 1);
    std::string raw;
    odbc::appendAttribute(raw, "DSN", dsn);
    return std::make_unique<OdbcBackend>(dsn, "", "", raw, scratchName(), file, group);
#endif
}

// The commit group of the grouped configurations: small, so that a few rows fill a group.
constexpr int kGroupRows = 3;

const Configuration kConfigurations[] = {
    {"ParadoxRowLocks",
     [](std::string&) -> std::unique_ptr<Backend> {
         return std::make_unique<ParadoxBackend>(paradox::LockScope::Row);
     }},
    {"ParadoxBlockLocks",
     [](std::string&) -> std::unique_ptr<Backend> {
         return std::make_unique<ParadoxBackend>(paradox::LockScope::Block);
     }},
    {"Firebird", [](std::string& why) { return firebird(1, why); }},
    {"PostgreSQL", [](std::string& why) { return postgres(1, why); }},
    {"SQLite", [](std::string& why) { return sqlite(1, why); }},
    {"FirebirdGroupsOfThree", [](std::string& why) { return firebird(kGroupRows, why); }},
    {"PostgreSQLGroupsOfThree", [](std::string& why) { return postgres(kGroupRows, why); }},
    {"SQLiteGroupsOfThree", [](std::string& why) { return sqlite(kGroupRows, why); }},
};

// ---- The suite ------------------------------------------------------------------------------

// The rows every test starts from, in key order. "S\xE3o Jo\xE3o" is "São João".
const std::vector<Client> kRows = {
    {"0001", "11122233344", "F", "Ana"},
    {"0002", std::nullopt, "", "S\xE3o Jo\xE3o"},
    {"0003", "11222333000181", "J", std::nullopt},
};

class DriverContract : public ::testing::TestWithParam<Configuration> {
  protected:
    void SetUp() override {
        std::string why;
        m_backend = GetParam().make(why);
        if (!m_backend) {
            GTEST_SKIP() << why;
        }
    }

    Backend& backend() { return *m_backend; }

    std::unique_ptr<data::TableCursor> openWith(const std::vector<Client>& rows) {
        m_backend->create(rows);
        return m_backend->open();
    }

    static std::size_t column(const data::TableCursor& cursor, const char* name) {
        const auto& columns = cursor.columns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (text::equalsIgnoringAsciiCase(columns[i].name, name)) {
                return i;
            }
        }
        ADD_FAILURE() << "no column " << name;
        return 0;
    }

    static FieldValue get(const data::TableCursor& cursor, const char* name) {
        return cursor.value(column(cursor, name));
    }

    // Stands on the row of `cliente`.
    static void seek(data::TableCursor& cursor, const std::string& cliente) {
        for (int step = 0; get(cursor, "Cliente") != cliente; ++step) {
            ASSERT_LT(step, 100) << "no row " << cliente;
            cursor.next();
        }
    }

    // The rows as a fresh connection reads them, in the table's order.
    std::vector<Client> readBack() {
        auto cursor = m_backend->open();
        std::vector<Client> rows;
        while (cursor->hasRow()) {
            rows.push_back({get(*cursor, "Cliente").value_or("<null>"), get(*cursor, "CGC"),
                            get(*cursor, "Tipo"), get(*cursor, "Nome")});
            const std::string before = rows.back().cliente;
            cursor->next();
            if (get(*cursor, "Cliente") == before) {
                break;
            }
        }
        cursor->close();
        return rows;
    }

    // The message of the EngineError `action` raises ("" when it raises none).
    template <typename Action>
    static std::string errorOf(Action&& action) {
        try {
            action();
        } catch (const data::EngineError& error) {
            return error.what();
        }
        return "";
    }

  private:
    std::unique_ptr<Backend> m_backend;
};

bool operator==(const Client& a, const Client& b) {
    return a.cliente == b.cliente && a.cgc == b.cgc && a.tipo == b.tipo && a.nome == b.nome;
}

void PrintTo(const Client& row, std::ostream* out) {
    const auto show = [](const FieldValue& v) { return v ? "'" + *v + "'" : std::string("null"); };
    *out << "{" << row.cliente << ", " << show(row.cgc) << ", " << show(row.tipo) << ", "
         << show(row.nome) << "}";
}

TEST_P(DriverContract, WalksTheRowsInKeyOrderAndStaysOnTheLast) {
    auto cursor = openWith(kRows);
    EXPECT_EQ(cursor->recordCount(), 3);
    for (const Client& row : kRows) {
        ASSERT_TRUE(cursor->hasRow());
        EXPECT_EQ(get(*cursor, "Cliente"), row.cliente);
        cursor->next();
    }
    EXPECT_EQ(get(*cursor, "Cliente"), "0003");
    cursor->next();
    EXPECT_EQ(get(*cursor, "Cliente"), "0003");
}

TEST_P(DriverContract, NullAndEmptyTextAreReadAndWrittenAsTheStoreKeepsThem) {
    auto cursor = openWith(kRows);
    seek(*cursor, "0002");
    EXPECT_EQ(get(*cursor, "CGC"), std::nullopt);
    const FieldValue empty = backend().emptyTextIsNull() ? std::nullopt : FieldValue("");
    EXPECT_EQ(get(*cursor, "Tipo"), empty);

    cursor->edit();
    cursor->post(
        {{column(*cursor, "CGC"), std::string()}, {column(*cursor, "Tipo"), std::nullopt}});
    cursor->close();
    const std::vector<Client> rows = readBack();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].cgc, empty);
    EXPECT_EQ(rows[1].tipo, std::nullopt);
}

TEST_P(DriverContract, TextIsWindows1252BothWays) {
    auto cursor = openWith(kRows);
    seek(*cursor, "0002");
    EXPECT_EQ(get(*cursor, "Nome"), "S\xE3o Jo\xE3o");
    cursor->edit();
    cursor->post({{column(*cursor, "Nome"), std::string("A\xE7\xE3o \x80 \xC9mile")}});
    cursor->close();
    EXPECT_EQ(readBack()[1].nome, "A\xE7\xE3o \x80 \xC9mile");
}

TEST_P(DriverContract, PostWritesTheChangedColumnsAndCancelWritesNothing) {
    auto cursor = openWith(kRows);
    const std::size_t cgc = column(*cursor, "CGC");
    cursor->edit();
    cursor->post({{cgc, std::string("111.222.333-44")}});
    EXPECT_EQ(get(*cursor, "Cliente"), "0001");  // on the written row
    EXPECT_EQ(get(*cursor, "CGC"), "111.222.333-44");
    cursor->next();
    EXPECT_EQ(get(*cursor, "Cliente"), "0002");  // then the one after it
    cursor->edit();
    cursor->cancel();
    cursor->next();
    cursor->edit();
    cursor->post({});  // nothing changed: nothing written, the row released
    cursor->close();

    std::vector<Client> expected = kRows;
    expected[0].cgc = "111.222.333-44";
    if (backend().emptyTextIsNull()) {
        expected[1].tipo = std::nullopt;
    }
    EXPECT_EQ(readBack(), expected);
}

// The row held is refused after the wait, naming it; the rows posted before stay (a group commits
// before it waits), and the row is edited once released.
TEST_P(DriverContract, ARowAnotherUserHoldsIsRefusedAfterTheWaitAndFreeOnceReleased) {
    auto cursor = openWith(kRows);
    std::vector<Client> expected = kRows;
    if (backend().emptyTextIsNull()) {
        expected[1].tipo = std::nullopt;
    }
    // A row is posted before the held one: before the other user takes it, or in a group, which
    // locks its rows ahead from its start, after. Where a lock holds more than its row (a
    // Paradox block, SQLite's database) the held row is met first.
    const bool grouped = backend().commitGroup() > 1;
    const auto postFirstRow = [&] {
        cursor->edit();
        cursor->post({{column(*cursor, "CGC"), std::string("posted")}});
        expected[0].cgc = "posted";
    };
    const bool postsFirst = backend().isServer() && (!grouped || backend().locksSingleRows());
    if (postsFirst && !grouped) {
        postFirstRow();
    }
    backend().holdRow("0002");
    if (postsFirst && grouped) {
        postFirstRow();
    }
    cursor->next();
    const auto start = std::chrono::steady_clock::now();
    const std::string refusal = errorOf([&] { cursor->edit(); });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_THAT(refusal, StartsWith(std::string(data::kRowHeld) + "\n"));
    if (backend().isServer()) {
        EXPECT_THAT(refusal, HasSubstr("0002"));
    }
    EXPECT_GE(waited, backend().leastLockWait());
    EXPECT_LT(waited, std::chrono::seconds(30));
    // The failed edit left the cursor browsing: it may move on, and edit once the row is free.
    EXPECT_EQ(errorOf([&] { cursor->post({}); }).rfind(data::kNotEditing, 0), 0u);
    backend().releaseRow();
    EXPECT_EQ(readBack(), expected) << "the post before the held row stays";
    cursor->edit();
    cursor->post({{column(*cursor, "Nome"), std::string("Bia")}});
    cursor->close();
    EXPECT_EQ(readBack()[1].nome, "Bia");
}

// After a post that gives the row another key the cursor stands on it, and the walk goes on
// after its new place: the rows read ahead of its old place are not served after it.
TEST_P(DriverContract, AfterAPostThatMovesTheKeyTheWalkGoesOnAfterItsNewPlace) {
    if (!backend().isServer()) {
        GTEST_SKIP() << "Paradox refuses a change of a key field";
    }
    auto cursor = openWith({{"0010", "1", "F", "Ana"},
                            {"0020", "2", "F", "Bia"},
                            {"0030", "3", "F", "Caio"},
                            {"0040", "4", "F", "Duda"},
                            {"0050", "5", "F", "Eva"}});
    const std::size_t cliente = column(*cursor, "Cliente");
    const struct {
        const char* from;
        const char* to;
        std::vector<std::string> walk;  // from the written row on
    } cases[] = {
        {"0020", "0045", {"0045", "0050"}},                          // later in the order
        {"0050", "0005", {"0005", "0010", "0030", "0040", "0045"}},  // earlier: served again
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.from) + " -> " + each.to);
        seek(*cursor, each.from);
        cursor->edit();
        cursor->post({{cliente, std::string(each.to)}});
        std::vector<std::string> walk;
        for (;;) {
            walk.push_back(get(*cursor, "Cliente").value_or("<null>"));
            cursor->next();
            if (get(*cursor, "Cliente") == walk.back()) {
                break;
            }
        }
        EXPECT_EQ(walk, each.walk);
    }
    cursor->close();
    std::vector<std::string> keys;
    for (const Client& row : readBack()) {
        keys.push_back(row.cliente);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"0005", "0010", "0030", "0040", "0045"}));
}

// The post's check, made while browsing, finds what the post then raises, every reason at once,
// and writes nothing: the one check a reader predicting a pass and the pass share.
TEST_P(DriverContract, ThePostCheckWhileBrowsingIsWhatThePostRaises) {
    auto cursor = openWith(kRows);
    const std::vector<Client> before = readBack();
    const std::size_t cgc = column(*cursor, "CGC");
    const std::size_t nome = column(*cursor, "Nome");
    const std::vector<data::ColumnChange> fits{{nome, std::string("Bia")}};
    const std::vector<data::ColumnChange> tooLong{{cgc, std::string(21, '9')},
                                                  {nome, std::string(41, 'x')}};
    EXPECT_TRUE(cursor->checkPost(fits).accepted());
    const data::PostCheck check = cursor->checkPost(tooLong);
    ASSERT_EQ(check.reasons.size(), 2U) << "every reason of the row";
    EXPECT_EQ(check.reasons[0].lines.front(), data::kValueTooLong);
    EXPECT_EQ(check.reasons[1].lines.front(), data::kValueTooLong);

    cursor->edit();
    EXPECT_EQ(errorOf([&] { cursor->post(tooLong); }), data::refusedPost(check).what());
    cursor->cancel();
    cursor->close();
    EXPECT_EQ(readBack(), before) << "nothing written";
}

// A value longer than its column is refused at the post, before anything is sent, in a commit
// group too: the edit goes on (the row still locked, the cursor editing), and the rows posted
// before stay.
TEST_P(DriverContract, AValueTooLongIsRefusedAtThePostAndTheEditGoesOn) {
    auto cursor = openWith(kRows);
    const std::size_t cgc = column(*cursor, "CGC");
    const std::size_t nome = column(*cursor, "Nome");
    cursor->edit();
    cursor->post({{cgc, std::string("posted")}});
    cursor->next();
    cursor->edit();
    const std::string refusal = errorOf([&] {
        cursor->post({{nome, std::string("Bia")}, {cgc, std::string(21, '9')}});
    });
    EXPECT_THAT(refusal, StartsWith(std::string(data::kValueTooLong) + "\n"));
    EXPECT_THAT(text::asciiUpper(refusal),
                HasSubstr(text::asciiUpper("\n" + data::fieldLine("CGC") + "\n")));
    EXPECT_EQ(errorOf([&] { cursor->next(); }).rfind(data::kEditPending, 0), 0u)
        << "the edit goes on";
    cursor->post({{nome, std::string("Bia")}});
    cursor->close();

    std::vector<Client> expected = kRows;
    expected[0].cgc = "posted";
    expected[1].nome = "Bia";
    if (backend().emptyTextIsNull()) {
        expected[1].tipo = std::nullopt;
    }
    EXPECT_EQ(readBack(), expected);
}

// A commit group locks its rows ahead from its start, re-reads each under that lock, commits
// once full, and commits the rows posted before at a cancel and at the close (Driver.h, "Commit
// groups").
TEST_P(DriverContract, AGroupLocksItsRowsAheadReReadsThemAndCommitsWhenFull) {
    if (backend().commitGroup() != 3) {
        GTEST_SKIP() << "for the configurations with commit groups of three rows";
    }
    const std::vector<Client> rows = {{"0010", "1", "F", "Ana"},
                                      {"0020", "2", "F", "Bia"},
                                      {"0030", "3", "F", "Caio"},
                                      {"0040", "4", "F", "Duda"},
                                      {"0050", "5", "F", "Eva"}};
    auto cursor = openWith(rows);
    const std::size_t cgc = column(*cursor, "CGC");
    // Changed by another user after the table was read, before the group locks it.
    backend().anotherUserSets("0020", "Tipo = 'J'");
    cursor->edit();
    cursor->post({{cgc, std::string("a")}});
    // Read by another user at once: the group commits once it is kCommitGroupAge old.
    EXPECT_EQ(backend().anotherUserReadsCgc("0010"), "1") << "not committed before it is full";
    EXPECT_NE(backend().rowIsFree("0030"), std::optional<bool>(true))
        << "the group holds its three rows from its start, the third not yet edited";
    cursor->next();
    cursor->edit();
    EXPECT_EQ(get(*cursor, "Tipo"), "J") << "the row as re-read under the group's lock";
    cursor->post({{cgc, std::string("b")}});
    cursor->next();
    cursor->edit();
    cursor->post({{cgc, std::string("c")}});
    std::vector<Client> expected = rows;
    expected[0].cgc = "a";
    expected[1].cgc = "b";
    expected[1].tipo = "J";
    expected[2].cgc = "c";
    EXPECT_EQ(backend().anotherUserReadsCgc("0030"), "c") << "committed once full";
    EXPECT_EQ(readBack(), expected);

    cursor->next();
    cursor->edit();
    cursor->post({{cgc, std::string("d")}});
    cursor->next();
    cursor->edit();
    cursor->cancel();
    EXPECT_EQ(backend().anotherUserReadsCgc("0040"), "d") << "committed at the cancel";
    EXPECT_NE(backend().rowIsFree("0050"), std::optional<bool>(false)) << "released by the cancel";
    backend().anotherUserSets("0050", "Nome = 'y'");
    cursor->edit();
    EXPECT_EQ(get(*cursor, "Nome"), "y");
    cursor->post({{cgc, std::string("e")}});
    EXPECT_EQ(backend().anotherUserReadsCgc("0050"), "5") << "not committed before the close";
    cursor->close();
    expected[3].cgc = "d";
    expected[4].cgc = "e";
    expected[4].nome = "y";
    EXPECT_EQ(readBack(), expected)
        << "committed at the close; the cancel wrote nothing of its row";
}

TEST_P(DriverContract, ARowThatVanishedIsRefusedAndNothingIsWritten) {
    auto cursor = openWith(kRows);
    backend().changeKey("0001", "0009");
    EXPECT_THAT(errorOf([&] { cursor->edit(); }),
                StartsWith(std::string(data::kRowVanished) + "\n"));
    EXPECT_EQ(errorOf([&] {
                  cursor->post({{0, std::string("0001")}});
              }).rfind(data::kNotEditing, 0),
              0u);
    cursor->close();
    std::vector<std::string> keys;
    for (const Client& row : readBack()) {
        keys.push_back(row.cliente);
        if (row.cliente == "0009") {
            EXPECT_EQ(row.nome, "Ana");
        }
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"0002", "0003", "0009"}));
}

// Every call out of turn raises and changes nothing: the edit, its lock and the position stay.
TEST_P(DriverContract, CallsOutOfTurnRaiseAndChangeNothing) {
    auto cursor = openWith(kRows);
    const std::size_t nome = column(*cursor, "Nome");
    cursor->cancel();  // nothing to cancel: no error
    EXPECT_EQ(errorOf([&] {
                  cursor->post({{nome, std::string("X")}});
              }).rfind(data::kNotEditing, 0),
              0u);

    cursor->edit();
    EXPECT_EQ(errorOf([&] { cursor->edit(); }).rfind(data::kAlreadyEditing, 0), 0u);
    EXPECT_EQ(errorOf([&] { cursor->next(); }).rfind(data::kEditPending, 0), 0u);
    EXPECT_EQ(get(*cursor, "Cliente"), "0001");
    cursor->post({{nome, std::string("Ada")}});  // the edit went on through the refusals
    cursor->next();
    EXPECT_EQ(get(*cursor, "Cliente"), "0002");

    cursor->edit();
    cursor->close();  // drops the edit
    cursor->close();  // and again: nothing
    EXPECT_FALSE(cursor->hasRow());
    const std::vector<std::function<void()>> afterClose = {
        [&] { cursor->next(); },   [&] { cursor->edit(); },   [&] { cursor->post({}); },
        [&] { cursor->cancel(); }, [&] { cursor->value(0); }, [&] { cursor->recordCount(); },
    };
    for (std::size_t i = 0; i < afterClose.size(); ++i) {
        EXPECT_EQ(errorOf(afterClose[i]).rfind(data::kTableClosed, 0), 0u) << "call " << i;
    }

    const std::vector<Client> rows = readBack();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].nome, "Ada");
    EXPECT_EQ(rows[1].nome, "S\xE3o Jo\xE3o");
    EXPECT_EQ(rows[2].nome, std::nullopt);
}

TEST_P(DriverContract, AReadOnlyTableIsReadAndRefusesAnEdit) {
    backend().createReadOnly(kRows);
    auto cursor = backend().open();
    EXPECT_TRUE(cursor->isReadOnly());
    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
        keys.push_back(get(*cursor, "Cliente").value_or("<null>"));
        cursor->next();
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"0001", "0002", "0003"}));
    // The refusal reads the same on every driver: the first line, the table and the reason
    // (readOnlyLines()), then the row where the table's key names it.
    std::string expected = data::kTableReadOnly;
    for (const std::string& line : cursor->readOnlyLines()) {
        expected += "\n" + line;
    }
    const std::string refusal = errorOf([&] { cursor->edit(); });
    ASSERT_THAT(refusal, StartsWith(expected));
    const std::string rest = refusal.substr(expected.size());
    if (backend().readOnlyTableHasKey()) {
        EXPECT_THAT(rest, StartsWith("\n"));
        EXPECT_THAT(rest, HasSubstr(get(*cursor, "Cliente").value_or("<null>")));
        EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
    } else {
        EXPECT_EQ(rest, "");
    }
}

// A column number no column has is refused the same way by every call that takes one, before
// anything is read or written; a refused post leaves the edit going on.
TEST_P(DriverContract, AColumnOutOfRangeIsRefusedInOneWording) {
    auto cursor = openWith(kRows);
    const std::size_t beyond = cursor->columns().size();
    const std::string refused = data::columnOutOfRange(beyond, "").what();
    const std::string read = errorOf([&] { cursor->value(beyond); });
    EXPECT_THAT(read, StartsWith(refused.substr(0, refused.find('\n') + 1)));
    cursor->edit();
    const std::string written = errorOf([&] {
        cursor->post({{column(*cursor, "Nome"), std::string("Bia")}, {beyond, std::string("x")}});
    });
    EXPECT_EQ(written, read);
    EXPECT_EQ(errorOf([&] { cursor->next(); }).rfind(data::kEditPending, 0), 0u)
        << "the edit goes on";
    cursor->post({{column(*cursor, "Nome"), std::string("Bia")}});
    cursor->close();
    EXPECT_EQ(readBack()[0].nome, "Bia");
}

// A key column written with the value it holds changes no key: the walk goes on from the row's
// place, and a commit group goes on gathering (no commit before it is full).
TEST_P(DriverContract, AKeyWrittenWithItsOwnValueChangesNoKey) {
    auto cursor = openWith(kRows);
    const std::size_t cliente = column(*cursor, "Cliente");
    const std::size_t cgc = column(*cursor, "CGC");
    cursor->edit();
    cursor->post({{cliente, std::string("0001")}, {cgc, std::string("kept")}});
    EXPECT_EQ(get(*cursor, "Cliente"), "0001");
    if (backend().commitGroup() > 1) {
        EXPECT_EQ(backend().anotherUserReadsCgc("0001"), "11122233344")
            << "the group does not commit before it is full";
    }
    cursor->next();
    EXPECT_EQ(get(*cursor, "Cliente"), "0002");
    cursor->close();
    EXPECT_EQ(readBack()[0].cgc, "kept");
}

// A database opened read-only: a table the store would let this user write is walked as
// always, refuses an edit saying why, and leaves the store as it was (no row changed, no lock
// held, no file written).
TEST_P(DriverContract, ATableOfADatabaseOpenedReadOnlyIsReadAndWritesNothing) {
    backend().create(kRows);
    const std::vector<Client> rowsBefore = readBack();
    const std::string filesBefore = backend().storedFiles();
    auto cursor = backend().open(data::OpenMode::ReadOnly);
    EXPECT_TRUE(cursor->isReadOnly());
    EXPECT_FALSE(cursor->readOnlyForWriters()) << "a writer could write it: a reader predicts so";
    EXPECT_TRUE(cursor->editRefusalLines().empty());
    EXPECT_EQ(cursor->recordCount(), 3);
    for (const Client& row : rowsBefore) {
        EXPECT_EQ(get(*cursor, "Cliente"), row.cliente);
        if (row.cliente != rowsBefore.back().cliente) {
            cursor->next();
        }
    }
    const std::string refused = errorOf([&] { cursor->edit(); });
    EXPECT_THAT(refused, StartsWith(data::kTableReadOnly));
    EXPECT_THAT(refused, HasSubstr(data::kOpenedReadOnlyReason));
    EXPECT_NE(backend().rowIsFree("0003"), std::optional<bool>(false)) << "no lock is held";
    EXPECT_EQ(errorOf([&] {
                  cursor->post({{column(*cursor, "CGC"), std::string("1")}});
              }).rfind(data::kNotEditing, 0),
              0u);
    cursor->close();
    EXPECT_EQ(backend().storedFiles(), filesBefore);
    EXPECT_EQ(readBack(), rowsBefore);
}

// Without a current row every call answers as Driver.h says, the same on every back end: "" is
// a call that raises nothing.
TEST_P(DriverContract, WithoutACurrentRowEveryCallAnswersTheSame) {
    auto cursor = openWith({});
    EXPECT_FALSE(cursor->hasRow());
    EXPECT_EQ(cursor->recordCount(), 0);
    const std::size_t nome = column(*cursor, "Nome");
    const struct {
        const char* call;
        std::function<void()> action;
        std::string error;
    } cases[] = {
        {"value()", [&] { cursor->value(nome); }, data::kNoCurrentRecord},
        {"edit()", [&] { cursor->edit(); }, data::kNoCurrentRecord},
        {"post()",
         [&] {
             cursor->post({{nome, std::string("X")}});
         },
         data::kNotEditing},
        {"next()", [&] { cursor->next(); }, ""},
        {"cancel()", [&] { cursor->cancel(); }, ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.call);
        const std::string error = errorOf(each.action);
        EXPECT_EQ(error.substr(0, each.error.size()), each.error);
        EXPECT_EQ(error.empty(), each.error.empty()) << error;
        EXPECT_FALSE(cursor->hasRow());
    }
    cursor->close();
    EXPECT_FALSE(cursor->hasRow());
    EXPECT_TRUE(readBack().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryBackEnd, DriverContract, ::testing::ValuesIn(kConfigurations),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
