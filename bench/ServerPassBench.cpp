// The pass over a large register on each server, at the durability a site runs in production,
// against what it could cost:
//   - the pass through the engine as the program runs it, with a commit group of 200 rows
//     (COMMIT GROUP=200) and with the default commit per row;
//   - a minimal loop doing the same per-row work with the client library directly: for each row,
//     begin a transaction, re-read the row with its lock by key, apply the pass's rule, UPDATE by
//     key and commit;
//   - one set-based statement that applies the pass's whole rule, as a DBA would write it for
//     the server (ServerRegisterSql.h): the floor no per-row discipline reaches. SQLite has
//     none: its SQL cannot take the digits of a text.
// The register holds the spellings a site's register has (makeRegister), and after every
// candidate each row is checked against what the pass's rule makes of the register as it was
// made: a candidate that leaves one row otherwise is an error, not a figure.
// Each candidate's time is also counted with the next read of every row after it ("+read"): on
// Firebird that reader collects the old row versions the candidate left, which a grouped pass
// meets group by group inside its own time while one statement leaves all of them for later.
// The candidates run interleaved over several rounds, each on a register made afresh, and the
// benchmark prints each one's median with the least and greatest round, then for each server
// the lines a script can read:
//   Firebird: pass / set-based = 2.40                (the pass with a group of 200)
//   Firebird: pass +read / set-based +read = 2.10    (each with the next read of every row)
//   Firebird: pass / minimal loop = 0.05
//   Firebird: pass group 1 / minimal loop = 1.07     (the pass with a commit per row)
//
// usage: server-pass-bench [--rows N] [--rounds N] [--relaxed] [--grouped-only] [--group N]
//                          [--only firebird|postgres|sqlite]
//        (defaults: 20000 rows, 5 rounds; --grouped-only leaves out the two candidates that commit
//        each row, which take an hour at 200,000 rows; --group sets the grouped pass's COMMIT
//        GROUP, 200 by default)
//
// Durability. Production: Firebird's database is created with forced writes on (its default);
// PostgreSQL's sessions run with synchronous_commit on, and its server must run with fsync on,
// which is server-wide and fixed at its start: the test server of scripts/servers/postgres.sh
// runs with fsync off, so scripts/bench-servers.sh starts a private one with fsync on and runs
// this benchmark against it; SQLite's data source has SyncPragma=FULL. Each setting is read back
// from the server before a block is measured. --relaxed adds a second block with durability off
// (forced writes off, synchronous_commit off, SyncPragma=OFF): what the test servers measure.
//
// Servers come from the environment that scripts/servers/firebird.sh and postgres.sh write
// (TAVELIN_TEST_FB_*, ODBCSYSINI/ODBCINI, TAVELIN_TEST_PG_*, TAVELIN_TEST_SQLITE_*); a server
// whose variables are unset is left out. Firebird gets a database of its own for each block,
// dropped at its end. PostgreSQL uses the table Cad_Clientes_Bench in the data source's database
// (the server window tests own its Cad_Clientes), SQLite files of its own next to the data
// source's.

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchRegister.h"
#include "bench/ServerRegisterSql.h"
#include "bench/Spread.h"
#include "connection/ConnectionSetup.h"
#include "normalisation/DocumentRules.h"
#include "normalisation/Register.h"
#include "normalisation/RegisterPass.h"
#include "platform/data/interbase/FbApi.h"
#include "platform/data/interbase/Message.h"
#include "platform/data/interbase/Query.h"
#include "platform/data/odbc/ConnectionString.h"
#include "platform/data/odbc/OdbcHandles.h"
#include "settings/ConnectionSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using normalisation::Register;

[[noreturn]] void die(const std::string& message) {
    bench::die("server-pass-bench", message);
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

// A row of the register as stored: its CGC and Tipo, by its key.
struct StoredRow {
    std::optional<std::string> cgc;
    std::optional<std::string> tipo;
    bool operator==(const StoredRow&) const = default;
};
using RegisterRows = std::map<std::string, StoredRow>;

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

// What the pass leaves of `rows`.
RegisterRows afterThePass(RegisterRows rows) {
    for (auto& [key, row] : rows) {
        if (const auto change = ruleFor(row.cgc.value_or(""), row.tipo)) {
            row = {change->cgc, change->tipo};
        }
    }
    return rows;
}

std::string shown(const std::optional<std::string>& value) {
    return value ? "'" + *value + "'" : "NULL";
}

// Raises, naming the first row that differs, unless `found` is `expected`.
void expectRows(const RegisterRows& expected, const RegisterRows& found, const std::string& who) {
    if (found.size() != expected.size()) {
        throw std::runtime_error(who + " left " + std::to_string(found.size()) + " rows of " +
                                 std::to_string(expected.size()));
    }
    for (const auto& [key, row] : expected) {
        const auto at = found.find(key);
        if (at == found.end() || !(at->second == row)) {
            throw std::runtime_error(
                who + " left row " + key + " as CGC " +
                (at == found.end() ? "(missing)"
                                   : shown(at->second.cgc) + ", Tipo " + shown(at->second.tipo)) +
                "; the pass's rule makes it CGC " + shown(row.cgc) + ", Tipo " + shown(row.tipo));
        }
    }
}

// The pass as the program runs it, on a database configured from `settings` (plus `extra`
// parameters); the time of normalizarCadastro alone, connected beforehand as FormCreate does.
double runPass(const settings::ConnectionSettings& settings, const std::vector<std::string>& extra,
               const std::string& tableName = Register::kTableName) {
    Register reg;
    connection::configureDatabase(reg.database, settings);
    for (const std::string& param : extra) {
        reg.database.addParam(param);
    }
    reg.database.setConnected(true);
    reg.clientes.setTableName(tableName);
    return secondsOf([&] { normalisation::normalizarCadastro(reg.clientes, reg.cgc, reg.tipo); });
}

enum class Durability { Production, Relaxed };

// One server at one durability: its register and the ways of normalising it.
class BenchServer {
  public:
    virtual ~BenchServer() = default;
    // The server's name in the summary lines, e.g. "Firebird".
    virtual const char* name() const = 0;
    // The durability settings as read back from the server, e.g. "forced writes on".
    virtual std::string durability() = 0;
    // Makes Cad_Clientes afresh with `rows` rows, replacing the one an earlier run normalised:
    // the CGC of each in one of the spellings of registerSpellings, Tipo NULL but where the
    // spelling sets it.
    virtual void makeRegister(int rows) = 0;
    // The pass through the engine, with `engineParams` added to the database's parameters.
    virtual double pass(const std::vector<std::string>& engineParams) = 0;
    virtual double minimalLoop() = 0;
    // The set-based statement, or nullopt where the server's SQL cannot say the rule.
    virtual std::optional<double> setBasedUpdate() = 0;
    // Every row of the register.
    virtual RegisterRows rows() = 0;
    // The seconds that reading every row once takes, in a transaction of its own, as the next
    // reader after a candidate would: on Firebird that reader also collects the old row versions
    // the candidate left, which a grouped pass meets group by group inside its own time while a
    // single statement leaves all of them for later.
    virtual double readEveryRow() = 0;
};

// What each round measures, in this order, on a register made afresh for each.
struct Candidate {
    const char* key;  // names the candidate in the ratio lines
    std::string label;
    bool commitsEachRow;  // left out by --grouped-only
    std::function<std::optional<double>(BenchServer&)> run;
};

// The candidates, the grouped pass with a commit group of `group` rows.
std::vector<Candidate> candidates(int group) {
    const std::string groupParam = "COMMIT GROUP=" + std::to_string(group);
    return {
        {"pass", "pass through the engine, " + groupParam, false,
         [groupParam](BenchServer& server) { return server.pass({groupParam}); }},
        {"pass group 1", "pass through the engine, commit each row", true,
         [](BenchServer& server) { return server.pass({}); }},
        {"minimal loop", "minimal per-row-commit loop", true,
         [](BenchServer& server) { return server.minimalLoop(); }},
        {"set-based", "one statement of the whole rule", false,
         [](BenchServer& server) { return server.setBasedUpdate(); }},
    };
}

// The ratios a script reads, as "<server>: <numerator> / <denominator> = <ratio>"; the keys are
// the candidates'.
struct Ratio {
    const char* numerator;
    const char* denominator;
};
constexpr std::array<Ratio, 4> kRatios{{{"pass", "set-based"},
                                        {"pass +read", "set-based +read"},
                                        {"pass", "minimal loop"},
                                        {"pass group 1", "minimal loop"}}};

// A candidate's key with the next read of every row counted in (BenchServer::readEveryRow).
std::string withNextRead(const std::string& key) {
    return key + " +read";
}

// ---- Firebird, through the OO API ----

class FirebirdBench final : public BenchServer {
  public:
    // Creates the benchmark's own database, with forced writes on for production durability.
    FirebirdBench(const std::string& host, const std::string& dir, std::string user,
                  std::string password, Durability durability)
        : m_user(std::move(user)),
          m_password(std::move(password)),
          m_forcedWrites(durability == Durability::Production) {
        m_serverName = host + ":" + dir + "/server_pass_bench_" + std::to_string(::getpid()) +
                       (m_forcedWrites ? "_durable" : "_relaxed") + ".fdb";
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

    const char* name() const override { return "Firebird"; }

    std::string durability() override {
        interbase::Transaction transaction(m_attachment, interbase::readOnlyTpb());
        const auto rows = interbase::queryText(m_attachment, transaction.get(),
                                               "SELECT MON$FORCED_WRITES FROM MON$DATABASE");
        const bool on = rows.at(0).at(0).value_or("0") == "1";
        if (on != m_forcedWrites) {
            throw std::runtime_error(m_serverName + " has forced writes " + (on ? "on" : "off") +
                                     " though it was created with them " +
                                     (m_forcedWrites ? "on" : "off"));
        }
        return on ? "forced writes on" : "forced writes off";
    }

    // Each register is a table of its own, CAD_CLIENTES_<n>: the server's garbage collector may
    // still be sweeping the previous one's old row versions, which keeps it from being dropped
    // ("object ... is in use"), and a new table starts with none. The database goes at the end.
    void makeRegister(int rows) override {
        m_table = "CAD_CLIENTES_" + std::to_string(++m_registers);
        execute("CREATE TABLE " + m_table +
                " (CLIENTE VARCHAR(6) NOT NULL PRIMARY KEY, "
                "CGC VARCHAR(20), TIPO VARCHAR(1), NOME VARCHAR(40))");
        execute("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < " + std::to_string(rows) +
                ") DO BEGIN INSERT INTO " + m_table +
                " VALUES (LPAD(:i, 6, '0'), "
                "LPAD(10000000 + :i * 7, 11, '0'), NULL, 'Cliente ' || :i); i = i + 1; END END");
        for (const std::string& statement :
             bench::registerSpellings(bench::SqlServer::Firebird, m_table, "CLIENTE")) {
            execute(statement);
        }
    }
    double pass(const std::vector<std::string>& engineParams) override {
        settings::ConnectionSettings settings;
        settings.kind = connection::kKindInterbase;
        settings.location = m_serverName;
        settings.interbasePassword = m_password;
        return runPass(settings, engineParams, m_table);
    }
    double minimalLoop() override;
    std::optional<double> setBasedUpdate() override {
        const std::string statement =
            bench::setBasedRule(bench::SqlServer::Firebird, m_table, "CLIENTE");
        return secondsOf([&] { execute(statement); });
    }
    double readEveryRow() override {
        return secondsOf([&] {
            interbase::Transaction transaction(m_attachment, interbase::readOnlyTpb());
            interbase::queryText(m_attachment, transaction.get(),
                                 "SELECT COUNT(*) FROM " + m_table);
        });
    }
    RegisterRows rows() override {
        interbase::Transaction transaction(m_attachment, interbase::readOnlyTpb());
        RegisterRows rows;
        for (const auto& row : interbase::queryText(m_attachment, transaction.get(),
                                                    "SELECT CLIENTE, CGC, TIPO FROM " + m_table)) {
            rows[row.at(0).value_or("")] = {row.at(1), row.at(2)};
        }
        return rows;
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
            dpb->insertInt(status.get(), isc_dpb_force_write, m_forcedWrites ? 1 : 0);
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
    bool m_forcedWrites;
    Firebird::IAttachment* m_attachment = nullptr;
    int m_registers = 0;
    std::string m_table;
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
            for (const auto& row :
                 interbase::queryText(attachment, read.get(),
                                      "SELECT CLIENTE FROM " + m_table + " ORDER BY CLIENTE")) {
                keys.push_back(row.at(0).value_or(""));
            }
        }
        interbase::Transaction prepareIn(attachment, interbase::readOnlyTpb());
        interbase::Statement lock(
            attachment, prepareIn.get(),
            "SELECT CGC, TIPO FROM " + m_table + " WHERE CLIENTE = ? WITH LOCK");
        interbase::Statement update(
            attachment, prepareIn.get(),
            "UPDATE " + m_table + " SET CGC = ?, TIPO = ? WHERE CLIENTE = ?");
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

    // Every row's first `columns` columns, as text.
    std::vector<std::vector<std::optional<std::string>>> table(const std::string& sql,
                                                               int columns) {
        odbc::Statement statement(m_connection);
        std::string text = sql;
        statement.check(
            SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS),
            "query failed: " + sql);
        std::vector<std::vector<std::optional<std::string>>> rows;
        for (;;) {
            const SQLRETURN fetched = SQLFetch(statement.get());
            if (fetched == SQL_NO_DATA) {
                return rows;
            }
            statement.check(fetched, "fetch failed: " + sql);
            std::vector<std::optional<std::string>>& row = rows.emplace_back();
            for (int i = 1; i <= columns; ++i) {
                char buffer[64] = {};
                SQLLEN indicator = 0;
                statement.check(SQLGetData(statement.get(), static_cast<SQLUSMALLINT>(i),
                                           SQL_C_CHAR, buffer, sizeof buffer, &indicator),
                                "read failed: " + sql);
                row.push_back(indicator == SQL_NULL_DATA ? std::nullopt
                                                         : std::optional<std::string>(buffer));
            }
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

// The database system behind an ODBC data source of the benchmark.
enum class OdbcSystem { PostgreSQL, SQLite };

class OdbcBench final : public BenchServer {
  public:
    // SQLite: the edit transaction is BEGIN IMMEDIATE ... COMMIT and there is no FOR UPDATE, as
    // in the engine's SQLite dialect; `databaseFile` replaces the data source's file, whose
    // SyncPragma sets SQLite's durability. PostgreSQL's sessions, the engine's among them, get
    // synchronous_commit for `durability` through PGOPTIONS, which the driver's libpq reads at
    // each connection.
    OdbcBench(OdbcSystem system, std::string dsn, std::string user, std::string password,
              std::string databaseFile, Durability durability)
        : m_sqlite(system == OdbcSystem::SQLite),
          m_durability(durability),
          m_dsn(std::move(dsn)),
          m_user(std::move(user)),
          m_password(std::move(password)),
          m_file(fresh(std::move(databaseFile))) {
        if (!m_sqlite) {
            static const std::string inherited = env("PGOPTIONS");
            const std::string options = inherited + " -c synchronous_commit=" +
                                        (m_durability == Durability::Production ? "on" : "off");
            ::setenv("PGOPTIONS", options.c_str(), 1);
        }
        m_admin = std::make_unique<OdbcConnection>(connectionString());
        m_admin->execute(named("DROP TABLE IF EXISTS Cad_Clientes"));
    }
    ~OdbcBench() override {
        try {
            m_admin->execute(named("DROP TABLE IF EXISTS Cad_Clientes"));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "server-pass-bench: %s\n", error.what());
        }
        fresh(m_file);
    }

    const char* name() const override { return m_sqlite ? "SQLite" : "PostgreSQL"; }

    std::string durability() override {
        const bool production = m_durability == Durability::Production;
        if (m_sqlite) {
            // PRAGMA synchronous: 0 OFF, 1 NORMAL, 2 FULL, 3 EXTRA.
            const std::string level = m_admin->column("PRAGMA synchronous").at(0);
            if ((level == "2" || level == "3") != production) {
                throw std::runtime_error("SQLite runs with PRAGMA synchronous = " + level +
                                         ", not the benchmark's durability");
            }
            return "PRAGMA synchronous = " + level;
        }
        const std::string fsync = m_admin->column("SHOW fsync").at(0);
        const std::string commit = m_admin->column("SHOW synchronous_commit").at(0);
        if (production && fsync != "on") {
            throw std::runtime_error(
                "the PostgreSQL server of data source " + m_dsn +
                " runs with fsync off: production figures need a server started with fsync on "
                "(scripts/bench-servers.sh runs the benchmark against one), or leave PostgreSQL "
                "out with --only");
        }
        if ((commit == "on") != production) {
            throw std::runtime_error("PostgreSQL sessions run with synchronous_commit " + commit +
                                     ", not the benchmark's durability");
        }
        return "fsync " + fsync + ", synchronous_commit " + commit;
    }

    void makeRegister(int rows) override {
        m_admin->execute(named("DROP TABLE IF EXISTS Cad_Clientes"));
        m_admin->execute(
            named("CREATE TABLE Cad_Clientes (Cliente VARCHAR(6) NOT NULL PRIMARY KEY, "
                  "CGC VARCHAR(20), Tipo VARCHAR(1), Nome VARCHAR(40))"));
        const std::string n = std::to_string(rows - 1);
        if (m_sqlite) {
            m_admin->execute(named(
                "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < " + n +
                ") INSERT INTO Cad_Clientes SELECT printf('%06d', i), "
                "printf('%011d', 10000000 + i * 7), NULL, 'Cliente ' || i FROM s"));
        } else {
            m_admin->execute(
                named("INSERT INTO Cad_Clientes SELECT lpad(i::text, 6, '0'), "
                      "lpad((10000000 + i * 7)::text, 11, '0'), NULL, 'Cliente ' || i "
                      "FROM generate_series(0, " +
                      n + ") AS i"));
        }
        for (const std::string& statement :
             bench::registerSpellings(system(), m_table, "Cliente")) {
            m_admin->execute(statement);
        }
        if (!m_sqlite) {
            m_admin->execute(named("ANALYZE Cad_Clientes"));
        }
    }
    double pass(const std::vector<std::string>& engineParams) override {
        settings::ConnectionSettings settings;
        settings.kind = connection::kKindMssql;
        settings.location = m_dsn;
        settings.userName = m_user;
        settings.sendPassword = connection::kSendPasswordYes;
        settings.password = m_password;
        return runPass(settings, engineParams, m_table);
    }
    double minimalLoop() override;
    std::optional<double> setBasedUpdate() override {
        if (m_sqlite) {
            return std::nullopt;  // its SQL cannot take the digits of a text
        }
        const std::string statement = bench::setBasedRule(system(), m_table, "Cliente");
        return secondsOf([&] { m_admin->execute(statement); });
    }
    double readEveryRow() override {
        return secondsOf([&] { m_admin->table(named("SELECT COUNT(*) FROM Cad_Clientes"), 1); });
    }
    RegisterRows rows() override {
        RegisterRows rows;
        for (const auto& row :
             m_admin->table(named("SELECT Cliente, CGC, Tipo FROM Cad_Clientes"), 3)) {
            rows[row.at(0).value_or("")] = {row.at(1), row.at(2)};
        }
        return rows;
    }

  private:
    bench::SqlServer system() const {
        return m_sqlite ? bench::SqlServer::SQLite : bench::SqlServer::PostgreSQL;
    }

    // `sql` with the register's name replaced by this server's table name.
    std::string named(std::string sql) const {
        const std::string placeholder = Register::kTableName;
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
    Durability m_durability;
    std::string m_dsn;
    std::string m_user;
    std::string m_password;
    std::string m_file;
    // PostgreSQL shares its database with the server window tests, which own Cad_Clientes.
    std::string m_table = std::string(Register::kTableName) + (m_sqlite ? "" : "_Bench");
    std::unique_ptr<OdbcConnection> m_admin;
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
    int rounds = 5;
    bool relaxed = false;
    bool groupedOnly = false;
    int group = 200;
    std::string only;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            options.rows = std::atoi(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            options.rounds = std::atoi(argv[++i]);
        } else if (arg == "--relaxed") {
            options.relaxed = true;
        } else if (arg == "--grouped-only") {
            options.groupedOnly = true;
        } else if (arg == "--only" && i + 1 < argc) {
            options.only = argv[++i];
        } else if (arg == "--group" && i + 1 < argc) {
            options.group = std::atoi(argv[++i]);
        } else {
            die("usage: server-pass-bench [--rows N] [--rounds N] [--relaxed] [--grouped-only] "
                "[--group N] [--only firebird|postgres|sqlite]");
        }
    }
    if (options.rows < 1 || options.rounds < 1 || options.group < 1) {
        die("--rows, --rounds and --group take positive counts");
    }
    return options;
}

// Runs every candidate once per round, in turn, each on a register made afresh and checked
// afterwards (a failure throws, so that the server's register is removed on the way out); prints
// each round, then each candidate's median and spread. Returns the spreads by candidate key.
std::map<std::string, bench::Spread> measure(BenchServer& server, const Options& options) {
    const int rows = options.rows;
    std::printf("%s, %s: %d rows, %d rounds\n", server.name(), server.durability().c_str(), rows,
                options.rounds);
    std::fflush(stdout);
    std::map<std::string, std::vector<double>> seconds;
    const std::vector<Candidate> list = candidates(options.group);
    for (int round = 1; round <= options.rounds; ++round) {
        std::printf("  round %d:", round);
        for (const Candidate& candidate : list) {
            if (options.groupedOnly && candidate.commitsEachRow) {
                continue;
            }
            server.makeRegister(rows);
            const RegisterRows expected = afterThePass(server.rows());
            const std::optional<double> taken = candidate.run(server);
            if (!taken) {
                continue;
            }
            const double nextRead = server.readEveryRow();
            expectRows(expected, server.rows(),
                       std::string(server.name()) + ": the " + candidate.label);
            seconds[candidate.key].push_back(*taken);
            seconds[withNextRead(candidate.key)].push_back(*taken + nextRead);
            std::printf("  %s %.3f s (next read %.3f s)", candidate.key, *taken, nextRead);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    std::printf("  %-42s %9s  %-19s  %9s\n", "", "median s", "(least - greatest)", "ms / row");
    std::map<std::string, bench::Spread> spreads;
    for (const Candidate& candidate : list) {
        if (seconds.count(candidate.key) == 0) {
            continue;
        }
        for (const bool read : {false, true}) {
            const std::string key = read ? withNextRead(candidate.key) : candidate.key;
            const bench::Spread spread = bench::spreadOf(seconds[key]);
            spreads.emplace(key, spread);
            std::printf("  %-42s %9.3f  (%7.3f - %7.3f)  %9.4f\n",
                        (read ? "  with the next read of every row" : candidate.label).c_str(),
                        spread.median, spread.minimum, spread.maximum, 1000 * spread.median / rows);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    return spreads;
}

// "Firebird: pass / set-based = 2.40", from the medians.
std::string ratioLine(const char* server, const std::map<std::string, bench::Spread>& spreads,
                      const Ratio& ratio) {
    char line[160];
    std::snprintf(line, sizeof line, "%s: %s / %s = %.2f", server, ratio.numerator,
                  ratio.denominator,
                  spreads.at(ratio.numerator).median / spreads.at(ratio.denominator).median);
    return line;
}

// The SQLite data sources of the benchmark, one per durability, over one file of its own.
const char* sqliteDsn(Durability durability) {
    return durability == Durability::Production ? "TavelinBenchSQLite"
                                                : "TavelinBenchSQLiteRelaxed";
}

// The engine logs in by data source name alone: the benchmark's SQLite data sources are defined
// in an odbc.ini of its own, before the first ODBC call (the driver manager reads odbc.ini once),
// removed at exit. Returns the database file.
std::string defineSqliteDataSources() {
    const std::string file = env("TAVELIN_TEST_SQLITE_FILE");
    if (file.empty()) {
        die("TAVELIN_TEST_SQLITE_FILE is unset");
    }
    const std::string driver = env("TAVELIN_TEST_SQLITE_DRIVER");
    const std::string database = file + ".server-pass-bench";
    static const std::string ini = file + ".server-pass-bench.odbc.ini";
    std::FILE* out = std::fopen(ini.c_str(), "w");
    if (out == nullptr) {
        die("cannot write " + ini);
    }
    for (const Durability durability : {Durability::Production, Durability::Relaxed}) {
        std::fprintf(out, "[%s]\nDriver=%s\nDatabase=%s\nSyncPragma=%s\n\n", sqliteDsn(durability),
                     driver.empty() ? "SQLite3" : driver.c_str(), database.c_str(),
                     durability == Durability::Production ? "FULL" : "OFF");
    }
    std::fclose(out);
    ::setenv("ODBCINI", ini.c_str(), 1);
    std::atexit([] { std::remove(ini.c_str()); });
    return database;
}

// Measures every wanted server at `durability`, one after the other; returns the ratio lines.
std::vector<std::string> measureBlock(const Options& options, Durability durability,
                                      const std::string& sqliteFile) {
    auto wanted = [&](const char* name, const char* variable) {
        return (options.only.empty() || options.only == name) && !env(variable).empty();
    };
    std::printf(durability == Durability::Production
                    ? "== Production durability ==\n\n"
                    : "== Relaxed durability (commits not flushed to disk) ==\n\n");
    std::vector<std::string> lines;
    const auto run = [&](BenchServer& server) {
        const auto spreads = measure(server, options);
        for (const Ratio& ratio : kRatios) {
            if (spreads.count(ratio.numerator) != 0 && spreads.count(ratio.denominator) != 0) {
                lines.push_back(ratioLine(server.name(), spreads, ratio));
            }
        }
    };
    if (wanted("firebird", "TAVELIN_TEST_FB_HOST")) {
        const std::string user = env("TAVELIN_TEST_FB_USER");
        FirebirdBench server(env("TAVELIN_TEST_FB_HOST"), env("TAVELIN_TEST_FB_DIR"),
                             user.empty() ? "SYSDBA" : user, env("TAVELIN_TEST_FB_PASSWORD"),
                             durability);
        run(server);
    }
    if (wanted("postgres", "TAVELIN_TEST_PG_DSN")) {
        OdbcBench server(OdbcSystem::PostgreSQL, env("TAVELIN_TEST_PG_DSN"),
                         env("TAVELIN_TEST_PG_USER"), env("TAVELIN_TEST_PG_PASSWORD"), "",
                         durability);
        run(server);
    }
    if (wanted("sqlite", "TAVELIN_TEST_SQLITE_DSN")) {
        OdbcBench server(OdbcSystem::SQLite, sqliteDsn(durability), "sa", "", sqliteFile,
                         durability);
        run(server);
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    const bool sqlite = (options.only.empty() || options.only == "sqlite") &&
                        !env("TAVELIN_TEST_SQLITE_DSN").empty();
    const std::string sqliteFile = sqlite ? defineSqliteDataSources() : "";
    std::vector<std::string> production;
    try {
        production = measureBlock(options, Durability::Production, sqliteFile);
        if (options.relaxed) {
            for (const std::string& line : measureBlock(options, Durability::Relaxed, sqliteFile)) {
                std::printf("relaxed %s\n", line.c_str());
            }
            std::printf("\n");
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
    if (production.empty()) {
        die("no server configured: source the .env files of scripts/servers/*.sh start");
    }
    // The summary at production durability, last, for scripts: "pass" is the pass with a commit
    // group of 200 rows, "pass group 1" the pass with a commit per row.
    for (const std::string& line : production) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
