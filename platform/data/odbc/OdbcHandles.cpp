/*
 * Owns the ODBC environment, connection and statement handles and turns failed calls on them into
 * engine errors. The environment comes first, the connection is allocated from it, and statements
 * from the connection, whose timeout and lost flag they take over. A statement that sees the link
 * end sets that shared flag, and isLost() reads it.
 */
#include "platform/data/odbc/OdbcHandles.h"

#include <algorithm>

#include "platform/data/Errors.h"
#include "platform/data/odbc/OdbcText.h"
#include "platform/data/odbc/OdbcTexts.h"

namespace odbc {

Environment::Environment() {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
        throw data::EngineError(texts::kCannotStartDriverManager);
    }
    // Stored before the next check, because check() reads the diagnostics through m_handle and the
    // base destructor frees it if this constructor throws.
    m_handle = handle;
    check(
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        texts::kCannotSelectVersion3);
}

ConnectionHandle::ConnectionHandle(const Environment& environment) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    environment.check(SQLAllocHandle(SQL_HANDLE_DBC, environment.get(), &handle),
                      texts::kCannotAllocateConnection);
    m_handle = handle;
    m_connectionLost = std::make_shared<bool>(false);
}

ConnectionHandle::~ConnectionHandle() {
    // This body runs before the base class frees the handle, and ODBC refuses to free one that is
    // still connected. A moved-from object has a null handle and skips this.
    if (m_handle != SQL_NULL_HANDLE && m_connected) {
        SQLDisconnect(m_handle);
    }
}

bool ConnectionHandle::isLost() const {
    if (m_connectionLost && *m_connectionLost) {
        return true;
    }
    // The driver answers from what it has seen; it does not ask the server.
    SQLUINTEGER dead = SQL_CD_FALSE;
    return m_connected &&
           SQL_SUCCEEDED(
               SQLGetConnectAttrW(m_handle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

Statement::Statement(const ConnectionHandle& connection) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    connection.check(SQLAllocHandle(SQL_HANDLE_STMT, connection.get(), &handle),
                     texts::kCannotAllocateStatement);
    m_handle = handle;
    m_connectionLost = connection.m_connectionLost;
    if (connection.m_statementTimeoutSeconds > 0) {
        const SQLRETURN result = SQLSetStmtAttrW(
            handle, SQL_ATTR_QUERY_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(connection.m_statementTimeoutSeconds), SQL_IS_UINTEGER);
        if (!SQL_SUCCEEDED(result)) {
            // HYC00 and HY092 mean the driver lacks the attribute, so the statement goes on
            // without it; any other state is raised.
            const std::vector<Diagnostic> records = diagnostics();
            const bool unsupported = std::any_of(records.begin(), records.end(), [](const auto& d) {
                return d.sqlState == "HYC00" || d.sqlState == "HY092";
            });
            if (!unsupported) {
                raiseFailure(result, records, texts::kCannotSetStatementTimeout);
            }
        }
    }
}

Statement prepareStatement(const ConnectionHandle& connection, const std::string& sql) {
    Statement statement(connection);
    WideText text = utf8ToWide(sql);
    statement.check(SQLPrepareW(statement.get(), text.data(), SQL_NTS), texts::kCannotPrepare);
    return statement;
}

}  // namespace odbc
