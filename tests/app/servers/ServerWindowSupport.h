#pragma once
// The program's window against real database servers: Firebird through the InterBase kind of
// settings, PostgreSQL and SQLite through the MSSQL kind (ODBC data sources). Each server comes
// with a connection of its own, made without the engine under test, that sets the client
// register up, reads it back and stands for another user holding locks.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace servertest {

// One row of Cad_Clientes; texts in Windows-1252, nullopt for NULL.
struct ClientRow {
    std::string cliente;
    std::optional<std::string> cgc;
    std::optional<std::string> tipo;
    std::optional<std::string> nome;
    bool operator==(const ClientRow&) const = default;
};
void PrintTo(const ClientRow& row, std::ostream* out);

// A password as the settings file stores it in SenhaCriptografada: three decimal digits per
// character ("abc" -> "097098099").
std::string encodePassword(const std::string& password);

enum class ServerKind { Firebird, PostgreSQL, SQLite };
void PrintTo(ServerKind kind, std::ostream* out);

class Server {
  public:
    virtual ~Server() = default;

    // The [BDados] lines ("Key=value", Windows-1252) that reach this server's register.
    virtual std::vector<std::string> settings() const = 0;
    // Settings that name this server with a wrong password; nullopt when it takes none.
    virtual std::optional<std::vector<std::string>> wrongPasswordSettings(
        const std::string& password) const = 0;
    // Settings that name a server (or database) nobody answers for.
    virtual std::vector<std::string> unreachableSettings() = 0;
    // A fragment of the engine's message for unreachableSettings().
    virtual std::string unreachableText() const = 0;
    // The engine's message when the register does not exist.
    virtual std::string missingRegisterText() const = 0;
    // The right password, which no text the operator sees may hold.
    virtual std::string password() const = 0;

    // Creates Cad_Clientes (Cliente key, CGC of the SQL type `cgcType`, Tipo unless `withTipo`
    // is false, Nome) with `rows`.
    virtual void createRegister(const std::vector<ClientRow>& rows, bool withTipo = true,
                                const std::string& cgcType = "VARCHAR(20)") = 0;
    // Creates Cad_Clientes with `rows` rows (at most 9999) made by the server itself: keys
    // "0001", "0002", ..., CGC "39053344705", Tipo NULL, Nome "Cliente " and the key.
    virtual void createPlainRegister(int rows) = 0;
    virtual void dropRegister() = 0;
    // The number of the register's rows that satisfy the SQL condition `where`.
    virtual long countRows(const std::string& where) = 0;
    // The register's rows in key order (the keys given to createRegister; a row that went
    // missing reads as a row with every value "<missing>").
    virtual std::vector<ClientRow> readRegister() = 0;

    // Another user holds the row of `cliente` in an open transaction (on SQLite, which locks
    // the whole database, the database itself) until releaseHold().
    virtual void holdRow(const std::string& cliente) = 0;
    virtual void releaseHold() = 0;
    // Makes the register refuse, from now on, any write that sets CGC to `cgc` (a rule of the
    // database's own: a check constraint, or a trigger on SQLite), until acceptEveryCgc().
    virtual void refuseCgc(const std::string& cgc) = 0;
    virtual void acceptEveryCgc() = 0;

    // True when the server locks single rows (the rows before a held one can be written).
    virtual bool locksRows() const { return true; }

    // Waits (bounded) until another connection waits for the held row, then ends that
    // connection on the server, as a server stopping under it would. Safe to call from another
    // thread while the pass runs. Absent for a database without a server.
    virtual std::function<void()> connectionEnder() { return {}; }
    // A fragment of the engine's message for a connection ended that way.
    virtual std::string endedConnectionText() const { return {}; }
};

// The server of that kind, from the settings of scripts/servers/*.sh in the environment;
// nullptr with `why` set when that server is not configured.
std::unique_ptr<Server> makeServer(ServerKind kind, std::string& why);

// An exclusive lock on a file in the temporary directory, held for the object's life: the
// tests of one ODBC data source share its one register "Cad_Clientes", so they take turns
// across the test processes ctest runs side by side.
class TurnLock {
  public:
    explicit TurnLock(const std::string& name);
    ~TurnLock();
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;

  private:
    int m_fd = -1;
};

// The dialog texts of apptest::WindowTest::dialogTexts() in UTF-8, for the string matchers.
std::vector<std::string> utf8Texts(const std::vector<QString>& texts);

inline const std::string kCompletion = "M: Processo realizado com sucesso";

// The error box's text for an engine or component message (the full stop rule applied), as
// utf8Texts gives it.
std::string errorBox(const std::string& message);

}  // namespace servertest
