/*
 * Puts Firebird, PostgreSQL and SQLite behind one interface, so that the same window tests can run
 * against each. A shared base class writes the register's SQL and reads the rows back, while the
 * server classes supply the raw connection, the settings lines and the ways to hold a row or cut a
 * connection. The base remembers the keys it inserted, so a register has to be created before it
 * is read back. Likewise a row has to be held before the function that ends the waiting connection
 * is run. SQL is built in Windows-1252, and the ODBC class converts it to UTF-8 and results back.
 */
#include "tests/app/servers/ServerWindowSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/data/Errors.h"
#include "platform/data/odbc/ConnectionString.h"
#include "platform/data/odbc/OdbcTexts.h"
#include "platform/text/CodePage.h"
#include "platform/ui/ErrorText.h"
#include "tests/platform/data/interbase/ScratchDatabase.h"
#include "tests/platform/data/odbc/RawConnection.h"

namespace servertest {
namespace {

using odbc::testing::sqlLiteral;

using std::chrono::milliseconds;

std::string env(const char* name) {
    // getenv gives null for an unset variable, which a std::string cannot be built from; unset and
    // empty therefore look alike to callers.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Polls `ready` every 20 ms for up to 20 s (well past the engine's lock wait).
template <typename Ready>
bool waitFor(Ready ready) {
    // The steady clock keeps the limit unaffected by changes to the system time. Running out of
    // time returns false, and the callers turn that into an exception.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
}

// What the SQL servers share: the register's statements (the same SQL on all three), written
// in Windows-1252 and run through the server's raw connection.
class SqlServer : public Server {
  public:
    // Without `withTipo` the column is left out of both the table and the inserts, and
    // readRegister() then reports it as nullopt instead of querying it. `cgcType` is pasted into
    // the statement as an SQL type, such as VARCHAR(20).
    void createRegister(const std::vector<ClientRow>& rows, bool withTipo,
                        const std::string& cgcType) override {
        execute(
            std::string("CREATE TABLE Cad_Clientes (Cliente VARCHAR(4) NOT NULL PRIMARY KEY, ") +
            "CGC " + cgcType + ", " + (withTipo ? "Tipo VARCHAR(1), " : "") + "Nome VARCHAR(40))");
        m_withTipo = withTipo;
        // Reset once the table exists, so that keys of an earlier register are not looked for in
        // this one.
        m_keys.clear();
        for (const ClientRow& row : rows) {
            execute("INSERT INTO Cad_Clientes (Cliente, CGC, " +
                    std::string(withTipo ? "Tipo, " : "") + "Nome) VALUES (" +
                    sqlLiteral(row.cliente) + ", " + sqlLiteral(row.cgc) + ", " +
                    (withTipo ? sqlLiteral(row.tipo) + ", " : "") + sqlLiteral(row.nome) + ")");
            // Recorded after the insert has succeeded, so the list holds stored rows in the order
            // given.
            m_keys.push_back(row.cliente);
        }
    }

    // Creates the table empty and lets the server fill it with one statement, which spares a round
    // trip per row. The keys are then rebuilt here, so their format must stay the same as in
    // plainRowsStatement().
    void createPlainRegister(int rows) override {
        createRegister({}, true, "VARCHAR(20)");
        execute(plainRowsStatement(rows));
        char key[12];
        for (int i = 1; i <= rows; ++i) {
            // Row 7 becomes "0007", as the servers' own padding makes it. The key column holds
            // four characters, so `rows` can go up to 9999.
            std::snprintf(key, sizeof key, "%04d", i);
            m_keys.push_back(key);
        }
    }

    void dropRegister() override { execute("DROP TABLE Cad_Clientes"); }

    long countRows(const std::string& where) override {
        // `where` is pasted in as SQL and cannot be empty. value() throws if the query gives no
        // result.
        return std::stol(cell("SELECT COUNT(*) FROM Cad_Clientes WHERE " + where).value());
    }

    // Makes the database itself reject an update that sets this CGC, so that a pass fails
    // part-way. A NULL CGC gets through in both forms, because the comparison is then unknown.
    // PostgreSQL tests the existing rows when a check is added, so the register must not hold the
    // value yet.
    void refuseCgc(const std::string& cgc) override {
        execute(refusesByTrigger()
                    ? "CREATE TRIGGER Recusa_CGC BEFORE UPDATE ON Cad_Clientes WHEN NEW.CGC = " +
                          sqlLiteral(cgc) + " BEGIN SELECT RAISE(ABORT, 'CGC recusado'); END"
                    : "ALTER TABLE Cad_Clientes ADD CONSTRAINT Recusa_CGC CHECK (CGC <> " +
                          sqlLiteral(cgc) + ")");
    }
    // Removes the refusal by the fixed name refuseCgc() gave it; that shared name also means one
    // refusal at a time.
    void acceptEveryCgc() override {
        execute(refusesByTrigger() ? "DROP TRIGGER Recusa_CGC"
                                   : "ALTER TABLE Cad_Clientes DROP CONSTRAINT Recusa_CGC");
    }

    // Reads cell by cell in insertion order, so the result does not depend on a server's sort
    // order. Trouble becomes visible rows instead of an exception: a lost key reads "<missing>",
    // and with 3 keys but 4 stored rows a last entry "<rows: 4>" is added.
    std::vector<ClientRow> readRegister() override {
        std::vector<ClientRow> rows;
        for (const std::string& key : m_keys) {
            const std::string where = " FROM Cad_Clientes WHERE Cliente = " + sqlLiteral(key);
            // Cliente is NOT NULL, so nullopt can mean only that the row is gone. For CGC or Nome
            // it could equally be a stored NULL.
            if (!cell("SELECT Cliente" + where)) {
                rows.push_back({key, "<missing>", "<missing>", "<missing>"});
                continue;
            }
            rows.push_back({key, cell("SELECT CGC" + where),
                            m_withTipo ? cell("SELECT Tipo" + where) : std::nullopt,
                            cell("SELECT Nome" + where)});
        }
        const std::string count = cell("SELECT COUNT(*) FROM Cad_Clientes").value_or("");
        if (count != std::to_string(m_keys.size())) {
            rows.push_back({"<rows: " + count + ">", {}, {}, {}});
        }
        return rows;
    }

  protected:
    // The statement that fills the register of createPlainRegister().
    virtual std::string plainRowsStatement(int rows) const = 0;
    // True when a refusal is a trigger (a database that cannot add a check constraint).
    virtual bool refusesByTrigger() const { return false; }
    // Runs a statement in a transaction of its own.
    virtual void execute(const std::string& sql) = 0;
    // The first column of the first row; nullopt for NULL or no row.
    virtual std::optional<std::string> cell(const std::string& sql) = 0;

    // Assigning Nome to itself changes no value, yet as an update it locks the row until its
    // transaction ends.
    std::string holdStatement(const std::string& cliente) const {
        return "UPDATE Cad_Clientes SET Nome = Nome WHERE Cliente = " + sqlLiteral(cliente);
    }

  private:
    std::vector<std::string> m_keys;
    bool m_withTipo = true;
};

class FirebirdServer final : public SqlServer {
  public:
    explicit FirebirdServer(const interbase::test::ServerSettings& server)
        : m_server(server), m_db(server) {}

    std::vector<std::string> settings() const override {
        return interbaseSettings(m_db.serverName(), m_server.password);
    }
    std::optional<std::vector<std::string>> wrongPasswordSettings(
        const std::string& password) const override {
        return interbaseSettings(m_db.serverName(), password);
    }
    std::vector<std::string> unreachableSettings() override {
        // Port 1 on the same host: nothing listens there.
        return interbaseSettings("127.0.0.1/1:" + m_server.dir + "/confeccao.fdb",
                                 m_server.password);
    }
    std::string unreachableText() const override {
        return "Unable to complete network request to host \"127.0.0.1\"";
    }
    std::string missingRegisterText() const override {
        return std::string(data::kTableDoesNotExist) + "\n" + data::tableLine("Cad_Clientes");
    }
    std::string password() const override { return m_server.password; }

    void holdRow(const std::string& cliente) override {
        // The transaction stays open after this call, and with it the lock, until releaseHold()
        // commits.
        m_db.admin().executeHeld(holdStatement(cliente));
        m_holding = true;
        m_heldRow = cliente;
    }
    void releaseHold() override {
        if (m_holding) {
            // Cleared before the commit, so a commit that throws is not repeated by a later
            // release. With nothing held the method does nothing.
            m_holding = false;
            m_db.admin().commit();
        }
    }

    std::function<void()> connectionEnder() override {
        // The function captures this object, which must outlive it, and uses the row last given to
        // holdRow(). It blocks until the pass is seen waiting or the time limit of waitFor() is
        // reached.
        return [this] {
            // The pass waits in its lock re-read of the held row: the rows before it are
            // committed and its locking statement is running. A running statement alone is not
            // enough: the pass's statements for the earlier rows run briefly too.
            const bool waiting = waitFor([this] {
                // With row 0003 held, this counts 0001 and 0002 while their Tipo is NULL and
                // reaches "0" once the pass has committed both. It depends on rows that start with
                // a NULL Tipo, as createPlainRegister() makes them.
                const std::string before = "SELECT COUNT(*) FROM Cad_Clientes WHERE Cliente < " +
                                           sqlLiteral(m_heldRow) + " AND Tipo IS NULL";
                return cell(before) == "0" &&
                       cell(
                           "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                           "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                           "MON$SQL_TEXT CONTAINING 'WITH LOCK'") != "0";
            });
            if (!waiting) {
                throw std::runtime_error("the pass never waited for the held row");
            }
            // Deleting a row of this monitoring table closes that connection. The condition spares
            // the connection running the statement, which also holds the row, and the server's own
            // system attachments.
            m_db.admin().execute(
                "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                "MON$SYSTEM_FLAG = 0");
        };
    }
    std::string endedConnectionText() const override { return "connection shutdown"; }

  protected:
    std::string plainRowsStatement(int rows) const override {
        // A block with a loop keeps the fill to a single statement. The colon marks `i` as the
        // block's variable inside the INSERT.
        return "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + std::to_string(rows) +
               ") DO BEGIN INSERT INTO Cad_Clientes (Cliente, CGC, Tipo, Nome) VALUES "
               "(LPAD(:i, 4, '0'), '39053344705', NULL, 'Cliente ' || LPAD(:i, 4, '0')); "
               "i = i + 1; END END";
    }
    void execute(const std::string& sql) override { m_db.admin().execute(sql); }
    std::optional<std::string> cell(const std::string& sql) override {
        const auto rows = m_db.admin().query(sql);
        return rows.empty() ? std::nullopt : rows[0].at(0);
    }

  private:
    static std::vector<std::string> interbaseSettings(const std::string& location,
                                                      const std::string& password) {
        return {"Tipo=Interbase", "Caminho=" + location, "SenhaInterbase=" + password};
    }

    interbase::test::ServerSettings m_server;
    interbase::test::ScratchDatabase m_db;
    bool m_holding = false;
    std::string m_heldRow;
};

// PostgreSQL and SQLite through their ODBC data sources. The texts of the raw connection are
// UTF-8; the register's statements are converted on the way.
class OdbcServer final : public SqlServer {
  public:
    OdbcServer(ServerKind kind, std::string dsn, std::string user, std::string password)
        : m_kind(kind),
          m_dsn(std::move(dsn)),
          m_user(std::move(user)),
          m_password(std::move(password)),
          m_raw(rawConnectionString()) {
        // The data source outlives the test process, so a register left by an interrupted run
        // would make CREATE TABLE fail.
        m_raw.execute("DROP TABLE IF EXISTS Cad_Clientes");
    }

    ~OdbcServer() override {
        // Set only by unreachableSettings(); without that call the environment was not touched and
        // there is nothing to restore.
        if (m_privateIni) {
            std::remove(m_privateIni->c_str());
            if (m_previousIni) {
                setenv("ODBCINI", m_previousIni->c_str(), 1);
            } else {
                unsetenv("ODBCINI");
            }
        }
    }

    std::vector<std::string> settings() const override { return mssqlSettings(m_dsn, m_password); }
    std::optional<std::vector<std::string>> wrongPasswordSettings(
        const std::string& password) const override {
        // SQLite has no password check, so there is no wrong password to try.
        if (m_kind == ServerKind::SQLite) {
            return std::nullopt;
        }
        return mssqlSettings(m_dsn, password);
    }
    std::vector<std::string> unreachableSettings() override {
        // A data source of its own in a private odbc.ini (the drivers stay those of ODBCSYSINI):
        // the server's port with nothing listening, or a database file in a missing directory.
        // The driver manager keeps what it read of an ini file for the process, so each kind
        // has a file and a data source name of its own.
        const bool postgres = m_kind == ServerKind::PostgreSQL;
        const std::string dsn = postgres ? "TavelinPGDown" : "TavelinSQLiteDown";
        // Taken before setenv() below replaces the variable. nullopt records that it was unset, so
        // that the destructor removes it instead of leaving it empty.
        m_previousIni = std::getenv("ODBCINI") ? std::optional(env("ODBCINI")) : std::nullopt;
        m_privateIni =
            ::testing::TempDir() + "tavelin_" + dsn + "_" + std::to_string(getpid()) + ".ini";
        std::ofstream ini(*m_privateIni);
        ini << "[" << dsn << "]\n";
        if (postgres) {
            ini << "Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=1\n"
                   "Database=confeccao\nSSLmode=disable\n";
        } else {
            ini << "Driver=SQLite3\nDatabase=/nonexistent-tavelin-dir/confeccao.sqlite\n";
        }
        // Closing flushes the text, so the whole file is on disk before the driver manager is
        // pointed to it.
        ini.close();
        setenv("ODBCINI", m_privateIni->c_str(), 1);
        return mssqlSettings(dsn, m_password);
    }
    std::string unreachableText() const override {
        return m_kind == ServerKind::PostgreSQL ? "Connection refused" : "connect failed";
    }
    std::string missingRegisterText() const override {
        return odbc::texts::tableNotInDataSource("Cad_Clientes");
    }
    std::string password() const override { return m_password; }

    void holdRow(const std::string& cliente) override {
        // The hold needs a connection of its own: with autocommit off its transaction stays open,
        // while m_raw goes on running statements in theirs.
        m_holder.emplace(rawConnectionString());
        m_holder->setAutocommit(false);
        m_holder->execute(text::cp1252ToUtf8(holdStatement(cliente)));
    }
    void releaseHold() override {
        if (m_holder) {
            // The held update changed no value, so rolling back loses nothing and frees the row.
            m_holder->rollback();
            m_holder.reset();
        }
    }
    // SQLite locks the database as a whole, not single rows.
    bool locksRows() const override { return m_kind != ServerKind::SQLite; }

    std::function<void()> connectionEnder() override {
        if (m_kind != ServerKind::PostgreSQL) {
            // An empty function: SQLite runs inside the process and has no server connection to
            // end. Callers must test the result before calling it.
            return {};
        }
        return [this] {
            // The backends blocked by the holder: the pass, waiting for the held row.
            const std::string blocked =
                " FROM pg_stat_activity WHERE pg_backend_pid() = ANY(pg_blocking_pids(pid))";
            // pg_backend_pid() is the session that runs the query, so this has to go through
            // m_holder; on m_raw it would look for sessions blocked by m_raw. holdRow() must have
            // been called first, since m_holder is empty until then.
            const bool waiting = waitFor([&] {
                return m_holder->scalar("SELECT COUNT(*)" + blocked) != std::optional("0");
            });
            if (!waiting) {
                throw std::runtime_error("the pass never waited for the held row");
            }
            // The condition is evaluated again, so only sessions blocked by the holder at this
            // moment are terminated. COUNT makes the call run for each of them and return one
            // value.
            m_holder->scalar("SELECT COUNT(pg_terminate_backend(pid))" + blocked);
        };
    }
    std::string endedConnectionText() const override {
        return "terminating connection due to administrator command";
    }

  protected:
    std::string plainRowsStatement(int rows) const override {
        const std::string n = std::to_string(rows);
        if (m_kind == ServerKind::SQLite) {
            // The recursion adds i + 1 while i is below the limit: for 3 rows it yields 1, 2 and
            // 3, and stops because 3 < 3 is false. Row 1 comes before the test, so `rows` must be
            // at least 1.
            return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                   ") INSERT INTO Cad_Clientes (Cliente, CGC, Tipo, Nome) SELECT "
                   "printf('%04d', i), '39053344705', NULL, 'Cliente ' || printf('%04d', i) "
                   "FROM n";
        }
        return "INSERT INTO Cad_Clientes (Cliente, CGC, Tipo, Nome) SELECT LPAD(i::text, 4, '0'), "
               "'39053344705', NULL, 'Cliente ' || LPAD(i::text, 4, '0') FROM "
               "generate_series(1, " +
               n + ") AS i";
    }
    bool refusesByTrigger() const override { return m_kind == ServerKind::SQLite; }
    void execute(const std::string& sql) override { m_raw.execute(text::cp1252ToUtf8(sql)); }
    std::optional<std::string> cell(const std::string& sql) override {
        const auto value = m_raw.scalar(text::cp1252ToUtf8(sql));
        if (!value) {
            return std::nullopt;
        }
        const auto cp1252 = text::utf8ToCp1252(*value);
        if (!cp1252) {
            // Throwing keeps a value that cannot be converted from being mistaken for NULL, which
            // is what nullopt means to the callers.
            throw std::runtime_error("a stored value Windows-1252 cannot hold: " + *value);
        }
        return cp1252;
    }

  private:
    std::string rawConnectionString() const {
        std::string raw;
        odbc::appendAttribute(raw, "DSN", m_dsn);
        // Only PostgreSQL gets a user and password; for SQLite the data source name alone opens
        // the file.
        if (m_kind == ServerKind::PostgreSQL) {
            odbc::appendAttribute(raw, "UID", m_user);
            odbc::appendAttribute(raw, "PWD", m_password);
        }
        return raw;
    }

    std::vector<std::string> mssqlSettings(const std::string& dsn,
                                           const std::string& password) const {
        // Both ODBC databases use the MSSQL type, with the data source name in Caminho. The
        // password goes in encoded, as encodePassword() writes it.
        return {"Tipo=MSSQL", "Caminho=" + dsn, "UsuarioBD=" + m_user, "SenhaBD=Sim",
                "SenhaCriptografada=" + encodePassword(password)};
    }

    ServerKind m_kind;
    std::string m_dsn;
    std::string m_user;
    std::string m_password;
    // Must stay below the fields above: members are initialised in declaration order, and
    // rawConnectionString() reads the kind, name, user and password.
    odbc::testing::RawConnection m_raw;
    // Holds a value only while a row is held.
    std::optional<odbc::testing::RawConnection> m_holder;
    std::optional<std::string> m_privateIni;
    std::optional<std::string> m_previousIni;
};

}  // namespace

// GoogleTest finds this overload through the namespace of ClientRow, so it cannot move into the
// unnamed one. Failures then print readable rows.
void PrintTo(const ClientRow& row, std::ostream* out) {
    auto show = [](const std::optional<std::string>& value) {
        // The quotes tell a stored text NULL, or an empty text, from a database NULL.
        return value ? "'" + text::cp1252ToUtf8(*value) + "'" : std::string("NULL");
    };
    *out << "{" << row.cliente << ", " << show(row.cgc) << ", " << show(row.tipo) << ", "
         << show(row.nome) << "}";
}

void PrintTo(ServerKind kind, std::ostream* out) {
    switch (kind) {
        case ServerKind::Firebird:
            *out << "Firebird";
            break;
        case ServerKind::PostgreSQL:
            *out << "PostgreSQL";
            break;
        case ServerKind::SQLite:
            *out << "SQLite";
            break;
    }
}

// Writes each byte as three decimal digits: "aB" is 97 and 66 and becomes "097066". The fixed
// width lets the groups be split again without separators, and an empty password gives an empty
// string.
std::string encodePassword(const std::string& password) {
    std::string encoded;
    // Taken as unsigned, the byte 0xE7 gives "231"; a signed char would turn negative and widen to
    // a huge number.
    for (unsigned char c : password) {
        char group[12];
        std::snprintf(group, sizeof group, "%03u", static_cast<unsigned>(c));
        encoded += group;
    }
    return encoded;
}

// Returns null when the server is not configured and puts the reason in `why`, for the test to
// report; on success `why` is left as it was.
std::unique_ptr<Server> makeServer(ServerKind kind, std::string& why) {
    if (kind == ServerKind::Firebird) {
        const auto server = interbase::test::serverSettings();
        if (!server) {
            why =
                "Firebird server not configured: TAVELIN_TEST_FB_HOST is unset "
                "(scripts/servers/firebird.sh start writes it)";
            return nullptr;
        }
        return std::make_unique<FirebirdServer>(*server);
    }
    const bool postgres = kind == ServerKind::PostgreSQL;
    const char* variable = postgres ? "TAVELIN_TEST_PG_DSN" : "TAVELIN_TEST_SQLITE_DSN";
    const std::string dsn = env(variable);
    if (dsn.empty()) {
        why = std::string(variable) +
              " is unset: the data source is not configured (scripts/servers/postgres.sh start "
              "writes it)";
        return nullptr;
    }
    if (postgres) {
        return std::make_unique<OdbcServer>(kind, dsn, env("TAVELIN_TEST_PG_USER"),
                                            env("TAVELIN_TEST_PG_PASSWORD"));
    }
    // SQLite has no accounts, so these two values appear only in the settings lines and not in the
    // raw connection.
    return std::make_unique<OdbcServer>(kind, dsn, "sa", "");
}

// Waits until no other process holds the lock of this name, so tests that share a server's
// register take turns.
TurnLock::TurnLock(const std::string& name) {
    const std::string path = ::testing::TempDir() + name + ".lock";
    // The lock belongs to the open file, so a descriptor inherited by a started program would keep
    // it after this object is gone; O_CLOEXEC prevents that.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0) {
        throw std::runtime_error("cannot lock " + path);
    }
}

// Closing the descriptor gives up the lock. The file stays, because deleting it could let two
// processes lock different files of the same name.
TurnLock::~TurnLock() {
    ::close(m_fd);
}

std::vector<std::string> utf8Texts(const std::vector<QString>& texts) {
    std::vector<std::string> utf8;
    for (const QString& text : texts) {
        utf8.push_back(text.toStdString());
    }
    return utf8;
}

// Has the form of an error entry from dialogTexts() after utf8Texts(), so the two can be compared
// directly. `message` is in Windows-1252.
std::string errorBox(const std::string& message) {
    return "E: " + text::cp1252ToUtf8(ui::errorReportText(message));
}

}  // namespace servertest
