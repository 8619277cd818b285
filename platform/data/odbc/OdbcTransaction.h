#pragma once
// The edit transaction of an ODBC session, owned like Firebird's: begun when made, ended by
// commit() or rollback(), and rolled back when it goes without either. Autocommit is the
// session's state outside it.

#include <string>
#include <vector>

#include "platform/data/odbc/OdbcSession.h"

namespace odbc {

class Transaction {
  public:
    Transaction() = default;
    // Begins a transaction on the session: by the dialect's begin statement, else by turning
    // autocommit off. `where` (the table, the row) follows the first line of an error; a store
    // that reports a lock it cannot have (SQLite's write lock) gives data::kRowHeld.
    Transaction(const OdbcSession& session, const std::vector<std::string>& where);
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    explicit operator bool() const { return m_session != nullptr; }

    // Commits; raises EngineError on failure, after which the transaction has been rolled back.
    // Either way the transaction is over and autocommit is on again.
    void commit();
    // Rolls back; raises EngineError on failure. Either way the transaction is over.
    void rollback();

  private:
    // Ends the transaction; raises on failure.
    static void end(const OdbcSession& session, bool commit);
    // Rolls back and ignores a failure (a lost connection has rolled back already).
    static void rollBackQuietly(const OdbcSession& session) noexcept;

    const OdbcSession* m_session = nullptr;
};

}  // namespace odbc
