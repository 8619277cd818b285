#include "platform/data/odbc/OdbcTable.h"

#include <array>

#include "platform/data/Errors.h"
#include "platform/data/odbc/OdbcText.h"

namespace odbc {
namespace {

// Rows read per keyset page.
constexpr std::size_t kPageSize = 500;

constexpr char kLocked[] = "Record locked by another user.";

bool fetchRow(const Statement& statement, const std::string& context) {
    const SQLRETURN result = SQLFetch(statement.get());
    if (result == SQL_NO_DATA) {
        return false;
    }
    statement.check(result, context);
    return true;
}

// Prepares `sql` in `slot` unless it already holds it.
Statement& prepared(std::optional<Statement>& slot, std::string& slotSql,
                    const ConnectionHandle& connection, const std::string& sql) {
    if (!slot || slotSql != sql) {
        slot.reset();
        slotSql.clear();
        Statement statement(connection);
        WideText text = utf8ToWide(sql);
        statement.check(SQLPrepareW(statement.get(), text.data(), SQL_NTS),
                        "Cannot prepare a statement of the data source.");
        slot.emplace(std::move(statement));
        slotSql = sql;
    }
    return *slot;
}

}  // namespace

OdbcTable::OdbcTable(std::shared_ptr<OdbcSession> session, TableMeta meta)
    : m_session(std::move(session)), m_meta(std::move(meta)) {
    for (const ColumnMeta& column : m_meta.columns) {
        m_columns.push_back(toColumnInfo(column));
        m_columnNames.push_back(column.name);
    }
    for (std::size_t index : m_meta.key) {
        m_keyNames.push_back(m_meta.columns[index].name);
    }
    readPage(false);
    if (!m_ahead.empty()) {
        m_current = std::move(m_ahead.front());
        m_ahead.pop_front();
    }
}

OdbcTable::~OdbcTable() {
    try {
        close();
    } catch (const data::EngineError&) {
        // A destructor cannot report; close() is the place that does.
    }
}

void OdbcTable::requireOpen() const {
    if (m_closed) {
        throw data::EngineError("Table '" + m_meta.displayName + "' is closed.");
    }
}

data::FieldValue OdbcTable::value(std::size_t column) const {
    if (!m_current || column >= m_current->size()) {
        throw data::EngineError("Table '" + m_meta.displayName + "' has no such value to read.");
    }
    return (*m_current)[column];
}

std::int64_t OdbcTable::recordCount() {
    requireOpen();
    Statement statement(m_session->connection);
    WideText sql = utf8ToWide(m_session->dialect->countRows(m_meta.name));
    const std::string context = "Cannot count the records of table '" + m_meta.displayName + "'.";
    statement.check(SQLExecDirectW(statement.get(), sql.data(), SQL_NTS), context);
    if (!fetchRow(statement, context)) {
        return -1;
    }
    SQLBIGINT count = 0;
    SQLLEN indicator = 0;
    statement.check(SQLGetData(statement.get(), 1, SQL_C_SBIGINT, &count, 0, &indicator), context);
    return indicator == SQL_NULL_DATA ? -1 : static_cast<std::int64_t>(count);
}

void OdbcTable::bind(Statement& statement, const std::vector<Parameter>& parameters) {
    SQLFreeStmt(statement.get(), SQL_RESET_PARAMS);
    m_parameterText.assign(parameters.size(), WideText());
    m_parameterLengths.assign(parameters.size(), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const ColumnMeta& column = m_meta.columns[parameters[i].column];
        const data::FieldValue& value = *parameters[i].value;
        WideText& text = m_parameterText[i];
        if (value) {
            text = cp1252ToWide(*value);
            m_parameterLengths[i] = static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR));
        } else {
            m_parameterLengths[i] = SQL_NULL_DATA;
        }
        const std::size_t characters = text.size();
        text.push_back(0);
        const SQLULEN size = column.size > 0 ? column.size : std::max<SQLULEN>(1, characters);
        const SQLSMALLINT type = column.sqlType == SQL_UNKNOWN_TYPE ? SQL_WVARCHAR : column.sqlType;
        statement.check(
            SQLBindParameter(statement.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                             SQL_C_WCHAR, type, size, column.decimalDigits, text.data(),
                             static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR)),
                             &m_parameterLengths[i]),
            "Cannot pass a value of column '" + driverTextToCp1252(column.name) + "'.");
    }
}

OdbcTable::Row OdbcTable::readRow(const Statement& statement) const {
    Row row(m_meta.columns.size());
    std::array<SQLWCHAR, 256> buffer;
    for (std::size_t c = 0; c < row.size(); ++c) {
        std::string value;
        for (bool more = true; more;) {
            SQLLEN indicator = 0;
            const SQLRETURN result =
                SQLGetData(statement.get(), static_cast<SQLUSMALLINT>(c + 1), SQL_C_WCHAR,
                           buffer.data(), sizeof buffer, &indicator);
            if (result == SQL_NO_DATA) {
                break;
            }
            statement.check(result, "Cannot read column '" + m_columns[c].name + "' of table '" +
                                        m_meta.displayName + "'.");
            if (indicator == SQL_NULL_DATA) {
                row[c] = std::nullopt;
                break;
            }
            more = result == SQL_SUCCESS_WITH_INFO &&
                   (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer));
            const std::size_t units =
                more ? buffer.size() - 1 : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
            value += wideToCp1252(buffer.data(), units);
            row[c] = value;
        }
    }
    return row;
}

std::vector<OdbcTable::Parameter> OdbcTable::keyParameters(const Row& row) const {
    std::vector<Parameter> parameters;
    for (std::size_t index : m_meta.key) {
        parameters.push_back({index, &row[index]});
    }
    return parameters;
}

std::string OdbcTable::keyDescription(const Row& row) const {
    std::string text;
    for (std::size_t index : m_meta.key) {
        text += text.empty() ? "" : ", ";
        text += m_columns[index].name + " = " + (row[index] ? "'" + *row[index] + "'" : "NULL");
    }
    return text;
}

void OdbcTable::readPage(bool afterCurrent) {
    // A table without a key is read whole at once: it has no order to resume a page from.
    const std::string sql =
        isReadOnly() ? m_session->dialect->selectAll(m_meta.name, m_columnNames)
                     : m_session->dialect->selectPage(m_meta.name, m_columnNames, m_keyNames,
                                                      afterCurrent, kPageSize);
    const std::string context = "Cannot read table '" + m_meta.displayName + "'.";
    std::optional<Statement> first;
    Statement& statement = afterCurrent
                               ? prepared(m_pageStatement, m_pageSql, m_session->connection, sql)
                               : first.emplace(m_session->connection);
    std::vector<Parameter> parameters;
    if (afterCurrent) {
        for (std::size_t keyColumn : keyAfterParameterOrder(m_meta.key.size())) {
            const std::size_t column = m_meta.key[keyColumn];
            parameters.push_back({column, &(*m_current)[column]});
        }
        bind(statement, parameters);
        statement.check(SQLExecute(statement.get()), context);
    } else {
        WideText text = utf8ToWide(sql);
        statement.check(SQLExecDirectW(statement.get(), text.data(), SQL_NTS), context);
    }
    while (fetchRow(statement, context)) {
        m_ahead.push_back(readRow(statement));
    }
    SQLFreeStmt(statement.get(), SQL_CLOSE);
}

void OdbcTable::next() {
    requireOpen();
    if (m_editing) {
        throw data::EngineError("Table '" + m_meta.displayName +
                                "': the record being edited must be posted or cancelled first.");
    }
    if (!m_current) {
        return;
    }
    if (m_ahead.empty() && !isReadOnly()) {
        readPage(true);
    }
    if (!m_ahead.empty()) {
        m_current = std::move(m_ahead.front());
        m_ahead.pop_front();
    }
}

void OdbcTable::beginTransaction(const std::string& where) {
    const auto& dialect = *m_session->dialect;
    if (const auto begin = dialect.beginStatement()) {
        Statement statement(m_session->connection);
        WideText sql = utf8ToWide(*begin);
        const SQLRETURN result = SQLExecDirectW(statement.get(), sql.data(), SQL_NTS);
        if (!SQL_SUCCEEDED(result)) {
            const auto diagnostics = statement.diagnostics();
            std::vector<std::string> lines{
                dialect.isLockConflict(diagnostics) ? kLocked : "Cannot start a transaction."};
            lines.push_back(where);
            const auto more = diagnosticLines(diagnostics);
            lines.insert(lines.end(), more.begin(), more.end());
            throw data::EngineError(lines);
        }
        return;
    }
    m_session->connection.check(
        SQLSetConnectAttrW(m_session->connection.get(), SQL_ATTR_AUTOCOMMIT,
                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER),
        "Cannot start a transaction.");
}

void OdbcTable::endTransaction(bool commit) {
    const auto& connection = m_session->connection;
    if (m_session->dialect->beginStatement()) {
        m_session->execute(
            commit ? "COMMIT" : "ROLLBACK",
            commit ? "Cannot commit the transaction." : "Cannot roll back the transaction.");
        return;
    }
    connection.check(
        SQLEndTran(SQL_HANDLE_DBC, connection.get(), commit ? SQL_COMMIT : SQL_ROLLBACK),
        commit ? "Cannot commit the transaction." : "Cannot roll back the transaction.");
    connection.check(
        SQLSetConnectAttrW(connection.get(), SQL_ATTR_AUTOCOMMIT,
                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER),
        "Cannot end the transaction.");
}

void OdbcTable::rollBackAndRaise(std::vector<std::string> lines) {
    m_editing = false;
    try {
        endTransaction(false);
    } catch (const data::EngineError& error) {
        lines.push_back(error.what());
    }
    throw data::EngineError(lines);
}

void OdbcTable::edit() {
    requireOpen();
    if (m_editing) {
        return;
    }
    if (isReadOnly()) {
        throw data::EngineError("Table '" + m_meta.displayName +
                                "' cannot be modified: it has neither a primary key nor a unique "
                                "index over columns that cannot be null.");
    }
    if (!m_current) {
        throw data::EngineError("Table '" + m_meta.displayName + "' has no record to edit.");
    }
    const Dialect& dialect = *m_session->dialect;
    const std::string where =
        "Table: " + m_meta.displayName + "; key: " + keyDescription(*m_current);
    beginTransaction(where);
    m_editing = true;

    Statement* lock = nullptr;
    try {
        lock = &prepared(m_lockStatement, m_lockSql, m_session->connection,
                         dialect.lockRow(m_meta.name, m_columnNames, m_keyNames));
        bind(*lock, keyParameters(*m_current));
    } catch (const data::EngineError& error) {
        rollBackAndRaise({error.what()});
    }
    Statement& statement = *lock;
    if (dialect.boundsLockWaitByQueryTimeout()) {
        const SQLULEN seconds = static_cast<SQLULEN>(std::max(1, m_session->lockTimeoutMs / 1000));
        SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(seconds), SQL_IS_UINTEGER);
    }
    SQLRETURN result = SQLExecute(statement.get());
    if (SQL_SUCCEEDED(result)) {
        result = SQLFetch(statement.get());
    }
    if (result == SQL_NO_DATA) {
        SQLFreeStmt(statement.get(), SQL_CLOSE);
        rollBackAndRaise(
            {"The record no longer exists: another user has deleted it or changed its key.",
             where});
    }
    if (!SQL_SUCCEEDED(result)) {
        const auto diagnostics = statement.diagnostics();
        SQLFreeStmt(statement.get(), SQL_CLOSE);
        std::vector<std::string> lines{
            dialect.isLockConflict(diagnostics) ? kLocked : "Cannot lock the record.", where};
        const auto more = diagnosticLines(diagnostics);
        lines.insert(lines.end(), more.begin(), more.end());
        rollBackAndRaise(lines);
    }
    Row row;
    try {
        row = readRow(statement);
    } catch (const data::EngineError& error) {
        SQLFreeStmt(statement.get(), SQL_CLOSE);
        rollBackAndRaise({error.what()});
    }
    SQLFreeStmt(statement.get(), SQL_CLOSE);
    m_current = std::move(row);
}

void OdbcTable::post(const std::vector<data::ColumnChange>& changes) {
    requireOpen();
    if (!m_editing) {
        throw data::EngineError("Table '" + m_meta.displayName + "' is not being edited.");
    }
    Row updated = *m_current;
    std::vector<bool> changed(m_columns.size(), false);
    for (const data::ColumnChange& change : changes) {
        if (change.column >= m_columns.size()) {
            throw data::EngineError("Table '" + m_meta.displayName + "' has no column number " +
                                    std::to_string(change.column) + ".");
        }
        const data::ColumnInfo& column = m_columns[change.column];
        if (change.value && column.isText && column.size > 0 &&
            change.value->size() > column.size) {
            throw data::EngineError("The value for column '" + column.name + "' of table '" +
                                    m_meta.displayName + "' is longer than its " +
                                    std::to_string(column.size) + " characters.");
        }
        updated[change.column] = change.value;
        changed[change.column] = true;
    }

    Identifiers names;
    std::vector<Parameter> parameters;
    for (std::size_t c = 0; c < changed.size(); ++c) {
        if (changed[c]) {
            names.push_back(m_columnNames[c]);
            parameters.push_back({c, &updated[c]});
        }
    }
    if (!names.empty()) {
        const auto key = keyParameters(*m_current);
        parameters.insert(parameters.end(), key.begin(), key.end());
        Statement& statement = prepared(m_updateStatement, m_updateSql, m_session->connection,
                                        m_session->dialect->update(m_meta.name, names, m_keyNames));
        bind(statement, parameters);
        const std::string context =
            "Cannot write the record of table '" + m_meta.displayName + "'.";
        const SQLRETURN result = SQLExecute(statement.get());
        SQLLEN rows = 0;
        if (result != SQL_NO_DATA) {
            statement.check(result, context);
            statement.check(SQLRowCount(statement.get(), &rows), context);
        }
        SQLFreeStmt(statement.get(), SQL_CLOSE);
        if (rows != 1) {
            throw data::EngineError(
                {context, "The update changed " + std::to_string(rows) + " records instead of one.",
                 "Table: " + m_meta.displayName + "; key: " + keyDescription(*m_current)});
        }
    }
    endTransaction(true);
    m_editing = false;

    bool keyChanged = false;
    for (std::size_t index : m_meta.key) {
        keyChanged = keyChanged || updated[index] != (*m_current)[index];
    }
    m_current = std::move(updated);
    if (keyChanged) {
        m_ahead.clear();
    }
}

void OdbcTable::cancel() {
    requireOpen();
    if (!m_editing) {
        return;
    }
    m_editing = false;
    endTransaction(false);
}

void OdbcTable::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_pageStatement.reset();
    m_lockStatement.reset();
    m_updateStatement.reset();
    m_ahead.clear();
    if (m_editing) {
        m_editing = false;
        endTransaction(false);
    }
}

}  // namespace odbc
