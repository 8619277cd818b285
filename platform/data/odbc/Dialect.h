#pragma once
// The SQL texts the ODBC driver sends, one class per database system, chosen by the name the
// data source reports (SQLGetInfo(SQL_DBMS_NAME)):
//
//   Microsoft SQL Server  [identifiers]; SELECT TOP (n); lock re-read WITH (UPDLOCK, ROWLOCK),
//                         READPAST added to pass a held row by; SET LOCK_TIMEOUT ms once for
//                         the session; a group's UPDATEs over parameter arrays.
//   PostgreSQL            "identifiers"; LIMIT n; lock re-read FOR UPDATE, SKIP LOCKED added to
//                         pass a held row by; a group's UPDATEs over parameter arrays (psqlODBC
//                         sends them BatchSize at a time, 100 by default); SET lock_timeout = ms
//                         once for the session (plain reads take no row locks, so only the
//                         lock re-read and the update can meet it).
//   SQLite                "identifiers"; LIMIT n; PRAGMA busy_timeout = ms once for the session.
//                         The SQLite ODBC driver also waits for a locked database by itself, as
//                         long as the data source's Timeout says (100 s when unset), and that
//                         wait is the one an edit sees (measured): the data source's Timeout
//                         bounds the wait for a held row.
//                         SQLite locks the whole database, not a row: the edit transaction is
//                         BEGIN IMMEDIATE (the write lock) ... COMMIT, sent as statements.
//   anything else         SQL:2008: "identifiers"; FETCH FIRST n ROWS ONLY; lock re-read FOR
//                         UPDATE; the wait bounded by the statement's query timeout; no way to
//                         pass a held row by, so no commit group.
//
// Identifiers are the catalog's own names (UTF-8, as the wide calls give them), quoted with the
// quote character doubled; every value is a parameter marker. A key of several columns is compared
// column by column.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/odbc/OdbcHandles.h"

namespace odbc {

// A table as the catalog names it; an empty schema is the connection's default.
struct TableName {
    std::string schema;
    std::string name;
};

using Identifiers = std::vector<std::string>;

class Dialect {
  public:
    virtual ~Dialect() = default;

    // The dialect's name for messages and tests: "SQL Server", "PostgreSQL", "SQLite", "SQL".
    virtual std::string name() const = 0;

    virtual std::string quote(std::string_view identifier) const;
    std::string table(const TableName& table) const;

    // The rows in key order, at most `limit` of them: from the first, or only those whose key
    // is greater than the key bound in data::keyAfterParameters' order.
    enum class PageStart { First, AfterKey };
    std::string selectPage(const TableName& table, const Identifiers& columns,
                           const Identifiers& key, PageStart start, std::size_t limit) const;
    // Every row in the stored order (a table without a key).
    std::string selectAll(const TableName& table, const Identifiers& columns) const;
    std::string countRows(const TableName& table) const;
    // The row whose key equals the parameters, locked for writing in the edit transaction.
    virtual std::string lockRow(const TableName& table, const Identifiers& columns,
                                const Identifiers& key) const;
    // The row locked as lockRow() locks it, or no row at once, with no error, when another
    // transaction holds it; nullopt when the system has no such statement. A commit group
    // gathers its rows with it, so that no statement of the group fails on a held row.
    virtual std::optional<std::string> lockRowUnlessHeld(const TableName& /*table*/,
                                                         const Identifiers& /*columns*/,
                                                         const Identifiers& /*key*/) const {
        return std::nullopt;
    }
    // Up to `limit` rows, from the row whose key equals the parameters (data::keyFrom(), its
    // parameters in data::keyAfterParameters' order) on in key order, locked as
    // lockRowUnlessHeld() locks a row, the rows another transaction holds left out; nullopt
    // when the system has no such statement. A commit group locks its rows with it at its start.
    virtual std::optional<std::string> lockRowsFrom(const TableName& /*table*/,
                                                    const Identifiers& /*columns*/,
                                                    const Identifiers& /*key*/,
                                                    std::size_t /*limit*/) const {
        return std::nullopt;
    }
    // Sets `columns` (parameters 1..n) of the row whose key equals parameters n+1...
    std::string update(const TableName& table, const Identifiers& columns,
                       const Identifiers& key) const;

    // Statements run once after connecting.
    virtual std::vector<std::string> sessionSetup(int lockTimeoutMs) const;
    // The statement that opens the edit transaction, when the transaction is run by statements
    // (BEGIN/COMMIT/ROLLBACK) rather than by turning autocommit off.
    virtual std::optional<std::string> beginStatement() const { return std::nullopt; }
    // True when a commit group sends its UPDATEs together, as one statement executed over an
    // array of parameter sets (SQL_ATTR_PARAMSET_SIZE), rather than one by one.
    virtual bool takesParameterArrays() const { return false; }
    // True when the lock wait is bounded by the lock statement's query timeout.
    virtual bool boundsLockWaitByQueryTimeout() const { return false; }
    // True when the diagnostics say a lock could not be had in time.
    virtual bool isLockConflict(const std::vector<Diagnostic>& diagnostics) const;

  protected:
    virtual std::string topClause(std::size_t /*limit*/) const { return {}; }
    virtual std::string limitClause(std::size_t limit) const;
    // Each identifier quoted, for the keyset conditions (platform/data/KeysetPaging.h).
    std::vector<std::string> quoted(const Identifiers& names) const;
    std::string orderBy(const Identifiers& key) const;
    std::string columnList(const Identifiers& columns) const;
    // The rows of lockRowsFrom(), with `tableHint` after the table and `lockClause` at the end.
    std::string rowsFrom(const TableName& table, const Identifiers& columns, const Identifiers& key,
                         std::size_t limit, const std::string& tableHint,
                         const std::string& lockClause) const;
};

// The dialect of a database system by the name its ODBC driver reports.
std::unique_ptr<Dialect> makeDialect(std::string_view dbmsName);

}  // namespace odbc
