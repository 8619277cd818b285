#include "platform/data/odbc/OdbcHandles.h"

#include <algorithm>

#include "platform/data/Errors.h"
#include "platform/data/odbc/OdbcText.h"

namespace odbc {

std::vector<Diagnostic> readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<Diagnostic> records;
    if (handle == SQL_NULL_HANDLE) {
        return records;
    }
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> message(1024);
        SQLSMALLINT length = 0;  // characters
        SQLRETURN result =
            SQLGetDiagRecW(handleType, handle, record, state, &native, message.data(),
                           static_cast<SQLSMALLINT>(message.size()), &length);
        if (result == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<std::size_t>(length) + 1);
            result = SQLGetDiagRecW(handleType, handle, record, state, &native, message.data(),
                                    static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(result)) {
            break;
        }
        const auto size =
            std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1);
        std::string text = wideToCp1252(message.data(), size);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        records.push_back({wideToCp1252(state, 5), native, std::move(text)});
    }
    return records;
}

std::vector<std::string> diagnosticLines(const std::vector<Diagnostic>& diagnostics) {
    std::vector<std::string> lines;
    for (const Diagnostic& d : diagnostics) {
        lines.push_back("[" + d.sqlState + "] " + d.message);
    }
    return lines;
}

bool endsConnection(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics) {
        if (d.sqlState.rfind("08", 0) == 0 || d.sqlState == "57P01" || d.sqlState == "57P02" ||
            d.sqlState == "57P03") {
            return true;
        }
    }
    return false;
}

bool isTimeout(const std::vector<Diagnostic>& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) {
        return d.sqlState == "HYT00" || d.sqlState == "HYT01" || d.sqlState == "S1T00";
    });
}

void raiseFailure(SQLRETURN result, const std::vector<Diagnostic>& diagnostics,
                  const std::string& context) {
    std::vector<std::string> lines{context};
    if (isTimeout(diagnostics)) {
        lines.push_back(
            "The data source did not answer within the statement timeout (STATEMENT TIMEOUT).");
    }
    const auto records = diagnosticLines(diagnostics);
    lines.insert(lines.end(), records.begin(), records.end());
    if (records.empty()) {
        lines.push_back("The ODBC call failed with code " + std::to_string(result) + ".");
    }
    throw data::EngineError(lines);
}

Environment::Environment() {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
        throw data::EngineError("Cannot start the ODBC driver manager.");
    }
    m_handle = handle;
    check(
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        "Cannot select ODBC version 3.");
}

ConnectionHandle::ConnectionHandle(const Environment& environment) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    environment.check(SQLAllocHandle(SQL_HANDLE_DBC, environment.get(), &handle),
                      "Cannot allocate an ODBC connection.");
    m_handle = handle;
    m_connectionLost = std::make_shared<bool>(false);
}

ConnectionHandle::~ConnectionHandle() {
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
                     "Cannot allocate an ODBC statement.");
    m_handle = handle;
    m_connectionLost = connection.m_connectionLost;
    if (connection.m_statementTimeoutSeconds > 0) {
        const SQLRETURN result = SQLSetStmtAttrW(
            handle, SQL_ATTR_QUERY_TIMEOUT,
            reinterpret_cast<SQLPOINTER>(connection.m_statementTimeoutSeconds), SQL_IS_UINTEGER);
        if (!SQL_SUCCEEDED(result)) {
            const std::vector<Diagnostic> records = diagnostics();
            const bool unsupported = std::any_of(records.begin(), records.end(), [](const auto& d) {
                return d.sqlState == "HYC00" || d.sqlState == "HY092";
            });
            if (!unsupported) {
                raiseFailure(result, records, "Cannot set the statement timeout.");
            }
        }
    }
}

void Statement::reset() {
    SQLFreeStmt(m_handle, SQL_CLOSE);
    SQLFreeStmt(m_handle, SQL_RESET_PARAMS);
}

}  // namespace odbc
