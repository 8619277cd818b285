#pragma once
// Owning wrappers of the ODBC handles; a failed call on one raises its diagnostics as an engine
// error (Diagnostics.h).

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/odbc/Diagnostics.h"

namespace odbc {

class ConnectionHandle;
class Statement;

// An owned handle of one type; freed when it goes.
template <SQLSMALLINT Type>
class Handle {
  public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept
        : m_handle(other.m_handle), m_connectionLost(std::move(other.m_connectionLost)) {
        other.m_handle = SQL_NULL_HANDLE;
    }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = other.m_handle;
            other.m_handle = SQL_NULL_HANDLE;
            m_connectionLost = std::move(other.m_connectionLost);
        }
        return *this;
    }
    ~Handle() { reset(); }

    SQLHANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != SQL_NULL_HANDLE; }

    // The diagnostics of the last call on this handle. When they say the connection has ended,
    // the connection the handle belongs to is marked lost.
    std::vector<Diagnostic> diagnostics() const {
        std::vector<Diagnostic> records = readDiagnostics(Type, m_handle);
        if (m_connectionLost && endsConnection(records)) {
            *m_connectionLost = true;
        }
        return records;
    }

    // Raises EngineError with `context` and the diagnostics of this handle, when `result` is
    // neither SQL_SUCCESS nor SQL_SUCCESS_WITH_INFO.
    void check(SQLRETURN result, const std::string& context) const {
        if (!SQL_SUCCEEDED(result)) {
            raiseFailure(result, diagnostics(), context);
        }
    }

  protected:
    explicit Handle(SQLHANDLE handle) : m_handle(handle) {}
    void reset() {
        if (m_handle != SQL_NULL_HANDLE) {
            SQLFreeHandle(Type, m_handle);
            m_handle = SQL_NULL_HANDLE;
        }
    }
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
    // Shared by a connection and its statements; none for an environment.
    std::shared_ptr<bool> m_connectionLost;
};

// An environment of ODBC version 3.
class Environment : public Handle<SQL_HANDLE_ENV> {
  public:
    Environment();
};

// A connection handle of an environment, not yet connected. Disconnects when it goes.
class ConnectionHandle : public Handle<SQL_HANDLE_DBC> {
  public:
    explicit ConnectionHandle(const Environment& environment);
    ConnectionHandle(ConnectionHandle&&) noexcept = default;
    ConnectionHandle& operator=(ConnectionHandle&&) = delete;
    ~ConnectionHandle();

    void markConnected(bool connected = true) { m_connected = connected; }

    // Seconds each statement made from now on may wait for the data source (its query
    // timeout); 0 leaves the driver's default.
    void setStatementTimeout(SQLULEN seconds) { m_statementTimeoutSeconds = seconds; }

    // True once a call on the connection or one of its statements reported that the
    // connection has ended, or once the driver itself reports it dead (some drivers give a
    // general SQLSTATE for a lost connection on some calls).
    bool isLost() const;

  private:
    friend class Statement;
    bool m_connected = false;
    SQLULEN m_statementTimeoutSeconds = 0;
};

// A statement of a connection, with the connection's statement timeout as its query timeout
// (where the driver has one: a driver without it keeps its own bound).
class Statement : public Handle<SQL_HANDLE_STMT> {
  public:
    explicit Statement(const ConnectionHandle& connection);
};

// A statement of `connection` with `sql` (UTF-8) prepared. Raises EngineError when it cannot.
Statement prepareStatement(const ConnectionHandle& connection, const std::string& sql);

// The result set an execution of a statement opened; closed when it goes, so that the statement
// may run again (and, on SQL Server, so that the connection may run another).
class OpenResult {
  public:
    explicit OpenResult(const Statement& statement) : m_statement(statement.get()) {}
    ~OpenResult() { SQLFreeStmt(m_statement, SQL_CLOSE); }
    OpenResult(const OpenResult&) = delete;
    OpenResult& operator=(const OpenResult&) = delete;

  private:
    SQLHANDLE m_statement;
};

}  // namespace odbc
