// The pass over a large register on each test server, through the engine, against a minimal
// loop doing the same per-row work with the client library directly: for each row, begin a
// transaction, re-read the row with its lock by key, apply the pass's rule, UPDATE by key and
// commit. Also a single set-based UPDATE of the same rows, for scale. Prints the three times and
// the ratio pass / minimal loop.
//
// usage: server-pass-bench [--rows N] [--repeat K] [--only firebird|postgres|sqlite]
//        (defaults: 20000 rows, 1 run; with K runs the best time of each is taken)
//
// Servers come from the environment that scripts/servers/firebird.sh and postgres.sh write
// (TAVELIN_TEST_FB_*, ODBCSYSINI/ODBCINI, TAVELIN_TEST_PG_*, TAVELIN_TEST_SQLITE_*); a server
// whose variables are unset is left out. Firebird gets a database of its own, created with forced
// writes off (the test server's PostgreSQL runs with fsync off too), dropped at the end.
// PostgreSQL uses the table Cad_Clientes_Bench in the data source's database (the server window
// tests own its Cad_Clientes), SQLite a file of its own next to the data source's.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection/ConnectionSetup.h"
#include "normalisation/DocumentRules.h"
#include "normalisation/RegisterPass.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TStringField.h"
#include "platform/data/TTable.h"
#include "platform/data/interbase/FbApi.h"
#include "platform/data/interbase/Message.h"
#include "platform/data/interbase/Query.h"
#include "platform/data/odbc/ConnectionString.h"
#include "platform/data/odbc/OdbcHandles.h"
#include "settings/ConnectionSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "server-pass-bench: %s\n", message.c_str());
    std::exit(1);
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The pass's rule for one row: the new CGC and Tipo, or nullopt when the row stays as it is.
struct RowChange {
    std::string cgc;
    std::optional<std::string> tipo;
};
std::optional<RowChange> ruleFor(const std::string& cgc, const std::optional<std::string>& tipo) {
    const normalisation::DocumentoNormalizado document = normalisation::normalizarDocumento(cgc);
    if (document.kind == normalisation::DocumentKind::None) {
        return std::nullopt;
    }
    RowChange change{document.written, tipo};
    if (!tipo) {
        change.tipo = std::string(1, normalisation::personTypeLetter(document.kind));
    }
    return change;
}

// The pass as the program runs it, on a database configured from `settings` (plus `extra`
// parameters); the time of normalizarCadastro alone, connected beforehand as FormCreate does.
double runPass(const settings::ConnectionSettings& settings,
               const std::vector<std::string>& extra = {},
               const std::string& tableName = "Cad_Clientes") {
    data::TDatabase database("Database1");
    database.setDatabaseName("Confeccao");
    database.setLoginPrompt(false);
    connection::configureDatabase(database, settings);
    for (const std::string& param : extra) {
        database.addParam(param);
    }
    database.setConnected(true);
    data::TTable clientes("TClientes");
    data::TStringField cliente(clientes, "TClientesCliente", "Cliente", 4);
    data::TStringField cgc(clientes, "TClientesCGC", "CGC", 20);
    data::TStringField tipo(clientes, "TClientesTipo", "Tipo", 1);
    clientes.setDatabaseName("Confeccao");
    clientes.setTableName(tableName);
    return secondsOf([&] { normalisation::normalizarCadastro(clientes, cgc, tipo); });
}

// One server: its register, the minimal loop and the set-based update.
class BenchServer {
  public:
    virtual ~BenchServer() = default;
    virtual const char* label() const = 0;
    // Creates Cad_Clientes with `rows` rows whose CGC is a CPF in bare digits and Tipo NULL.
    virtual void makeRegister(int rows) = 0;
    // Puts every row back as makeRegister made it.
    virtual void reset() = 0;
    virtual double pass() = 0;
    virtual double minimalLoop() = 0;
    virtual double setBasedUpdate() = 0;
    // The rows in their written form with Tipo "F".
    virtual long normalisedRows() = 0;
};

// ---- Firebird, through the OO API ----

class FirebirdBench final : public BenchServer {
  public:
    FirebirdBench(std::string host, std::string dir, std::string user, std::string password)
        : m_user(std::move(user)), m_password(std::move(password)) {
        m_serverName =
            host + ":" + dir + "/server_pass_bench_" + std::to_string(::getpid()) + ".fdb";
        m_attachment = attach(true);
    }
    ~FirebirdBench() override {
        if (m_attachment) {
            try {
                interbase::Status status;
                m_attachment->dropDatabase(status.get());
            } catch (const Firebird::FbException&) {
                std::fprintf(stderr, "server-pass-bench: could not drop %s\n",
                             m_serverName.c_str());
            }
        }
    }

    const char* label() const override { return "Firebird"; }

    void makeRegister(int rows) override {
        execute(
            "CREATE TABLE CAD_CLIENTES (CLIENTE VARCHAR(6) NOT NULL PRIMARY KEY, "
            "CGC VARCHAR(20), TIPO VARCHAR(1), NOME VARCHAR(40))");
        execute("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < " + std::to_string(rows) +
                ") DO BEGIN INSERT INTO CAD_CLIENTES VALUES (LPAD(:i, 6, '0'), "
                "LPAD(10000000 + :i * 7, 11, '0'), NULL, 'Cliente ' || :i); i = i + 1; END END");
    }
    void reset() override {
        execute(
            "UPDATE CAD_CLIENTES SET CGC = LPAD(10000000 + CAST(CLIENTE AS INTEGER) * 7, 11, "
            "'0'), TIPO = NULL");
    }
    double pass() override {
        settings::ConnectionSettings settings;
        settings.kind = connection::kKindInterbase;
        settings.location = m_serverName;
        settings.interbasePassword = m_password;
        return runPass(settings);
    }
    double minimalLoop() override;
    double setBasedUpdate() override {
        return secondsOf([&] {
            execute(
                "UPDATE CAD_CLIENTES SET TIPO = COALESCE(TIPO, 'F'), CGC = "
                "SUBSTRING(CGC FROM 1 FOR 3) || '.' || SUBSTRING(CGC FROM 4 FOR 3) || '.' || "
                "SUBSTRING(CGC FROM 7 FOR 3) || '-' || SUBSTRING(CGC FROM 10 FOR 2) "
                "WHERE CHAR_LENGTH(CGC) = 11");
        });
    }
    long normalisedRows() override {
        interbase::Transaction transaction(m_attachment, interbase::readOnlyTpb());
        const auto rows = interbase::queryText(
            m_attachment, transaction.get(),
            "SELECT COUNT(*) FROM CAD_CLIENTES WHERE TIPO = 'F' AND CGC LIKE '___.___.___-__'");
        return std::stol(rows.at(0).at(0).value_or("0"));
    }

  private:
    Firebird::IAttachment* attach(bool create) {
        interbase::Status status;
        interbase::Ref<Firebird::IProvider> provider(interbase::master()->getDispatcher());
        interbase::Xpb dpb(
            interbase::util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(status.get(), isc_dpb_user_name, m_user.c_str());
        dpb->insertString(status.get(), isc_dpb_password, m_password.c_str());
        dpb->insertString(status.get(), isc_dpb_lc_ctype, "WIN1252");
        if (create) {
            dpb->insertInt(status.get(), isc_dpb_page_size, 8192);
            dpb->insertString(status.get(), isc_dpb_set_db_charset, "WIN1252");
            dpb->insertInt(status.get(), isc_dpb_force_write, 0);
        }
        const unsigned length = dpb->getBufferLength(status.get());
        const unsigned char* buffer = dpb->getBuffer(status.get());
        return create
                   ? provider->createDatabase(status.get(), m_serverName.c_str(), length, buffer)
                   : provider->attachDatabase(status.get(), m_serverName.c_str(), length, buffer);
    }

    void execute(const std::string& sql) {
        interbase::Transaction transaction(m_attachment, interbase::writeTpb(0));
        interbase::Status status;
        m_attachment->execute(status.get(), transaction.get(), 0, sql.c_str(), SQL_DIALECT_V6,
                              nullptr, nullptr, nullptr, nullptr);
        transaction.commit();
    }

    std::string m_serverName;
    std::string m_user;
    std::string m_password;
    Firebird::IAttachment* m_attachment = nullptr;
};

double FirebirdBench::minimalLoop() {
    // An attachment of its own, as the engine has.
    Firebird::IAttachment* attachment = attach(false);
    const auto detach = [](Firebird::IAttachment* a) {
        interbase::finishQuietly(a, [](auto* handle, auto* status) { handle->detach(status); });
    };
    std::unique_ptr<Firebird::IAttachment, decltype(detach)> owner(attachment, detach);

    return secondsOf([&] {
        std::vector<std::string> keys;
        {
            interbase::Transaction read(attachment, interbase::readOnlyTpb());
            for (const auto& row : interbase::queryText(
                     attachment, read.get(), "SELECT CLIENTE FROM CAD_CLIENTES ORDER BY CLIENTE")) {
                keys.push_back(row.at(0).value_or(""));
            }
        }
        interbase::Transaction prepareIn(attachment, interbase::readOnlyTpb());
        interbase::Statement lock(attachment, prepareIn.get(),
                                  "SELECT CGC, TIPO FROM CAD_CLIENTES WHERE CLIENTE = ? WITH LOCK");
        interbase::Statement update(attachment, prepareIn.get(),
                                    "UPDATE CAD_CLIENTES SET CGC = ?, TIPO = ? WHERE CLIENTE = ?");
        prepareIn.rollback();
        interbase::Message key(interbase::textInput(lock.get(), {6}));
        interbase::Message row(interbase::coercedOutput(lock.get()));
        interbase::Message change(interbase::textInput(update.get(), {20, 1, 6}));
        interbase::Status status;
        for (const std::string& k : keys) {
            interbase::Transaction transaction(attachment, interbase::writeTpb(5));
            key.setText(0, k);
            interbase::Cursor cursor(lock->openCursor(
                status.get(), transaction.get(), key.metadata(), key.data(), row.metadata(), 0));
            if (!cursor.fetch(row.data())) {
                die("row " + k + " vanished");
            }
            cursor.reset();
            if (const auto next = ruleFor(row.text(0).value_or(""), row.text(1))) {
                change.setText(0, next->cgc);
                change.setText(1, next->tipo);
                change.setText(2, k);
                update->execute(status.get(), transaction.get(), change.metadata(), change.data(),
                                nullptr, nullptr);
            }
            transaction.commit();
        }
    });
}

// ---- PostgreSQL and SQLite, through raw ODBC ----

class OdbcConnection {
  public:
    explicit OdbcConnection(const std::string& connectionString) {
        std::string text = connectionString;
        m_connection.check(
            SQLDriverConnect(m_connection.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                             SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
            "cannot connect");
        m_connection.markConnected();
    }

    void execute(const std::string& sql) {
        odbc::Statement statement(m_connection);
        std::string text = sql;
        const SQLRETURN result =
            SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        if (result != SQL_NO_DATA) {
            statement.check(result, "statement failed: " + sql);
        }
    }

    // The first column of every row, as text.
    std::vector<std::string> column(const std::string& sql) {
        odbc::Statement statement(m_connection);
        std::string text = sql;
        statement.check(
            SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS),
            "query failed: " + sql);
        std::vector<std::string> values;
        for (;;) {
            const SQLRETURN fetched = SQLFetch(statement.get());
            if (fetched == SQL_NO_DATA) {
                return values;
            }
            statement.check(fetched, "fetch failed: " + sql);
            char buffer[64] = {};
            SQLLEN indicator = 0;
            statement.check(
                SQLGetData(statement.get(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator),
                "read failed: " + sql);
            values.emplace_back(indicator == SQL_NULL_DATA ? "" : buffer);
        }
    }

    void setAutocommit(bool on) {
        m_connection.check(SQLSetConnectAttr(m_connection.get(), SQL_ATTR_AUTOCOMMIT,
                                             reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON
                                                                             : SQL_AUTOCOMMIT_OFF),
                                             SQL_IS_UINTEGER),
                           "autocommit switch failed");
    }
    void commit() {
        m_connection.check(SQLEndTran(SQL_HANDLE_DBC, m_connection.get(), SQL_COMMIT),
                           "commit failed");
    }
    const odbc::ConnectionHandle& handle() const { return m_connection; }

  private:
    odbc::Environment m_environment;
    odbc::ConnectionHandle m_connection{m_environment};
};

// A prepared statement with text parameters and text columns.
class Prepared {
  public:
    Prepared(const OdbcConnection& connection, const std::string& sql, int parameters)
        : m_statement(connection.handle()),
          m_values(static_cast<std::size_t>(parameters)),
          m_lengths(static_cast<std::size_t>(parameters)) {
        std::string text = sql;
        m_statement.check(
            SQLPrepare(m_statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS),
            "prepare failed: " + sql);
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            m_statement.check(
                SQLBindParameter(m_statement.get(), static_cast<SQLUSMALLINT>(i + 1),
                                 SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                 m_values[i].data(), sizeof m_values[i], &m_lengths[i]),
                "bind failed: " + sql);
        }
    }

    void set(std::size_t index, const std::optional<std::string>& value) {
        if (!value) {
            m_lengths[index] = SQL_NULL_DATA;
            return;
        }
        std::memcpy(m_values[index].data(), value->data(), value->size());
        m_lengths[index] = static_cast<SQLLEN>(value->size());
    }

    void run() {
        const SQLRETURN result = SQLExecute(m_statement.get());
        if (result != SQL_NO_DATA) {
            m_statement.check(result, "execute failed");
        }
    }

    // Fetches the one row of the last run and reads its text columns; closes the result.
    std::vector<std::optional<std::string>> row(int columns) {
        m_statement.check(SQLFetch(m_statement.get()), "fetch failed");
        std::vector<std::optional<std::string>> values;
        for (int i = 1; i <= columns; ++i) {
            char buffer[64] = {};
            SQLLEN indicator = 0;
            m_statement.check(SQLGetData(m_statement.get(), static_cast<SQLUSMALLINT>(i),
                                         SQL_C_CHAR, buffer, sizeof buffer, &indicator),
                              "read failed");
            values.push_back(indicator == SQL_NULL_DATA ? std::nullopt
                                                        : std::optional<std::string>(buffer));
        }
        SQLCloseCursor(m_statement.get());
        return values;
    }

  private:
    odbc::Statement m_statement;
    std::vector<std::array<char, 32>> m_values;
    std::vector<SQLLEN> m_lengths;
};

class OdbcBench final : public BenchServer {
  public:
    // `sqlite`: the edit transaction is BEGIN IMMEDIATE ... COMMIT and there is no FOR UPDATE,
    // as in the engine's SQLite dialect; `databaseFile` replaces the data source's file.
    OdbcBench(bool sqlite, std::string dsn, std::string user, std::string password,
              std::string databaseFile)
        : m_sqlite(sqlite),
          m_dsn(std::move(dsn)),
          m_user(std::move(user)),
          m_password(std::move(password)),
          m_file(fresh(std::move(databaseFile))),
          m_admin(connectionString()) {
        m_admin.execute(named("DROP TABLE IF EXISTS Cad_Clientes"));
    }
    ~OdbcBench() override {
        try {
            m_admin.execute(named("DROP TABLE IF EXISTS Cad_Clientes"));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "server-pass-bench: %s\n", error.what());
        }
        fresh(m_file);
    }

    const char* label() const override { return m_sqlite ? "SQLite (ODBC)" : "PostgreSQL (ODBC)"; }

    void makeRegister(int rows) override {
        m_admin.execute(
            named("CREATE TABLE Cad_Clientes (Cliente VARCHAR(6) NOT NULL PRIMARY KEY, "
                  "CGC VARCHAR(20), Tipo VARCHAR(1), Nome VARCHAR(40))"));
        const std::string n = std::to_string(rows - 1);
        if (m_sqlite) {
            m_admin.execute(named(
                "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < " + n +
                ") INSERT INTO Cad_Clientes SELECT printf('%06d', i), "
                "printf('%011d', 10000000 + i * 7), NULL, 'Cliente ' || i FROM s"));
        } else {
            m_admin.execute(
                named("INSERT INTO Cad_Clientes SELECT lpad(i::text, 6, '0'), "
                      "lpad((10000000 + i * 7)::text, 11, '0'), NULL, 'Cliente ' || i "
                      "FROM generate_series(0, " +
                      n + ") AS i"));
            m_admin.execute(named("ANALYZE Cad_Clientes"));
        }
    }
    void reset() override {
        m_admin.execute(named(m_sqlite ? "UPDATE Cad_Clientes SET CGC = printf('%011d', 10000000 + "
                                         "CAST(Cliente AS INTEGER) * 7), Tipo = NULL"
                                       : "UPDATE Cad_Clientes SET CGC = lpad((10000000 + "
                                         "Cliente::integer * 7)::text, 11, '0'), Tipo = NULL"));
        if (!m_sqlite) {
            m_admin.execute(named("VACUUM ANALYZE Cad_Clientes"));
        }
    }
    double pass() override {
        settings::ConnectionSettings settings;
        settings.kind = connection::kKindMssql;
        settings.location = m_dsn;
        settings.userName = m_user;
        settings.sendPassword = connection::kSendPasswordYes;
        settings.password = m_password;
        return runPass(settings, {}, m_table);
    }
    double minimalLoop() override;
    double setBasedUpdate() override {
        const std::string piece = m_sqlite ? "substr(CGC, " : "substring(CGC, ";
        return secondsOf([&] {
            m_admin.execute(named("UPDATE Cad_Clientes SET Tipo = COALESCE(Tipo, 'F'), CGC = " +
                                  piece + "1, 3) || '.' || " + piece + "4, 3) || '.' || " + piece +
                                  "7, 3) || '-' || " + piece + "10, 2) WHERE length(CGC) = 11"));
        });
    }
    long normalisedRows() override {
        return std::stol(m_admin
                             .column(named("SELECT COUNT(*) FROM Cad_Clientes WHERE Tipo = 'F' "
                                           "AND CGC LIKE '___.___.___-__'"))
                             .at(0));
    }

  private:
    // `sql` with the register's name replaced by this server's table name.
    std::string named(std::string sql) const {
        const std::string placeholder = "Cad_Clientes";
        for (auto at = sql.find(placeholder); at != std::string::npos;
             at = sql.find(placeholder, at + m_table.size())) {
            sql.replace(at, placeholder.size(), m_table);
        }
        return sql;
    }

    // A file name with no file left under it from an earlier run.
    static std::string fresh(std::string file) {
        if (!file.empty()) {
            std::remove(file.c_str());
        }
        return file;
    }

    std::string connectionString() const {
        std::string text;
        odbc::appendAttribute(text, "DSN", m_dsn);
        if (!m_file.empty()) {
            odbc::appendAttribute(text, "Database", m_file);
        }
        if (!m_sqlite) {
            odbc::appendAttribute(text, "UID", m_user);
            odbc::appendAttribute(text, "PWD", m_password);
        }
        return text;
    }

    bool m_sqlite;
    std::string m_dsn;
    std::string m_user;
    std::string m_password;
    std::string m_file;
    // PostgreSQL shares its database with the server window tests, which own Cad_Clientes.
    std::string m_table = m_sqlite ? "Cad_Clientes" : "Cad_Clientes_Bench";
    OdbcConnection m_admin;
};

double OdbcBench::minimalLoop() {
    OdbcConnection connection(connectionString());
    return secondsOf([&] {
        const std::vector<std::string> keys =
            connection.column(named("SELECT Cliente FROM Cad_Clientes ORDER BY Cliente"));
        if (!m_sqlite) {
            connection.setAutocommit(false);
        }
        Prepared lock(connection,
                      named("SELECT CGC, Tipo FROM Cad_Clientes WHERE Cliente = ?") +
                          (m_sqlite ? "" : " FOR UPDATE"),
                      1);
        Prepared update(connection,
                        named("UPDATE Cad_Clientes SET CGC = ?, Tipo = ? WHERE Cliente = ?"), 3);
        for (const std::string& key : keys) {
            if (m_sqlite) {
                connection.execute("BEGIN IMMEDIATE");
            }
            lock.set(0, key);
            lock.run();
            const auto row = lock.row(2);
            if (const auto next = ruleFor(row[0].value_or(""), row[1])) {
                update.set(0, next->cgc);
                update.set(1, next->tipo);
                update.set(2, key);
                update.run();
            }
            if (m_sqlite) {
                connection.execute("COMMIT");
            } else {
                connection.commit();
            }
        }
    });
}

struct Options {
    int rows = 20000;
    int repeat = 1;
    std::string only;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            options.rows = std::atoi(argv[++i]);
        } else if (arg == "--repeat" && i + 1 < argc) {
            options.repeat = std::atoi(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            options.only = argv[++i];
        } else {
            die("usage: server-pass-bench [--rows N] [--repeat K] [--only "
                "firebird|postgres|sqlite]");
        }
    }
    if (options.rows < 1 || options.repeat < 1) {
        die("--rows and --repeat take positive counts");
    }
    return options;
}

// Runs the pass and the minimal loop `repeat` times, alternately, on the same fresh data, and
// prints the best time of each: the machine is shared, and the best run is the least disturbed.
void measure(BenchServer& server, int rows, int repeat) {
    std::printf("%s, %d rows, best of %d\n", server.label(), rows, repeat);
    std::fflush(stdout);
    server.makeRegister(rows);
    auto expectAll = [&](const char* what) {
        const long done = server.normalisedRows();
        if (done != rows) {
            die(std::string(server.label()) + ": " + what + " normalised " + std::to_string(done) +
                " of " + std::to_string(rows) + " rows");
        }
    };
    double pass = 0;
    double minimal = 0;
    for (int run = 0; run < repeat; ++run) {
        if (run > 0) {
            server.reset();
        }
        const double passRun = server.pass();
        expectAll("the pass");
        server.reset();
        const double minimalRun = server.minimalLoop();
        expectAll("the minimal loop");
        std::printf("  run %d: pass %.3f s, minimal %.3f s\n", run + 1, passRun, minimalRun);
        std::fflush(stdout);
        pass = run == 0 ? passRun : std::min(pass, passRun);
        minimal = run == 0 ? minimalRun : std::min(minimal, minimalRun);
    }
    server.reset();
    const double setBased = server.setBasedUpdate();
    expectAll("the set-based update");
    std::printf("  pass through the engine   %9.3f s  (%.3f ms/row)\n", pass, 1000 * pass / rows);
    std::printf("  minimal per-row loop      %9.3f s  (%.3f ms/row)\n", minimal,
                1000 * minimal / rows);
    std::printf("  one set-based UPDATE      %9.3f s\n", setBased);
    std::printf("  ratio pass / minimal      %9.2f\n\n", pass / minimal);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    auto wanted = [&](const char* name) { return options.only.empty() || options.only == name; };
    int measured = 0;
    // The engine logs in by data source name alone: the SQLite file of the benchmark is a data
    // source of its own, defined before the first ODBC call (the driver manager reads odbc.ini
    // once).
    const std::string sqliteFile = env("TAVELIN_TEST_SQLITE_FILE");
    const std::string sqliteDsn = "TavelinBenchSQLite";
    if (wanted("sqlite") && !env("TAVELIN_TEST_SQLITE_DSN").empty()) {
        if (sqliteFile.empty()) {
            die("TAVELIN_TEST_SQLITE_FILE is unset");
        }
        const std::string driver = env("TAVELIN_TEST_SQLITE_DRIVER");
        const std::string ini = sqliteFile + ".server-pass-bench.odbc.ini";
        std::FILE* out = std::fopen(ini.c_str(), "w");
        if (out == nullptr) {
            die("cannot write " + ini);
        }
        std::fprintf(out, "[%s]\nDriver=%s\nDatabase=%s.server-pass-bench\n", sqliteDsn.c_str(),
                     driver.empty() ? "SQLite3" : driver.c_str(), sqliteFile.c_str());
        std::fclose(out);
        ::setenv("ODBCINI", ini.c_str(), 1);
        static std::string written;
        written = ini;
        std::atexit([] { std::remove(written.c_str()); });
    }
    try {
        if (wanted("firebird") && !env("TAVELIN_TEST_FB_HOST").empty()) {
            std::string user = env("TAVELIN_TEST_FB_USER");
            FirebirdBench server(env("TAVELIN_TEST_FB_HOST"), env("TAVELIN_TEST_FB_DIR"),
                                 user.empty() ? "SYSDBA" : user, env("TAVELIN_TEST_FB_PASSWORD"));
            measure(server, options.rows, options.repeat);
            ++measured;
        }
        if (wanted("postgres") && !env("TAVELIN_TEST_PG_DSN").empty()) {
            OdbcBench server(false, env("TAVELIN_TEST_PG_DSN"), env("TAVELIN_TEST_PG_USER"),
                             env("TAVELIN_TEST_PG_PASSWORD"), "");
            measure(server, options.rows, options.repeat);
            ++measured;
        }
        if (wanted("sqlite") && !env("TAVELIN_TEST_SQLITE_DSN").empty()) {
            OdbcBench server(true, sqliteDsn, "sa", "", sqliteFile + ".server-pass-bench");
            measure(server, options.rows, options.repeat);
            ++measured;
        }
    } catch (const Firebird::FbException& error) {
        std::string text;
        for (const std::string& line : interbase::statusLines(error.getStatus())) {
            text += line + " ";
        }
        die(text);
    } catch (const std::exception& error) {
        die(error.what());
    }
    if (measured == 0) {
        die("no server configured: source the .env files of scripts/servers/*.sh start");
    }
    return 0;
}
