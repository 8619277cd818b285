#include "platform/data/odbc/OdbcTable.h"

#include <algorithm>
#include <array>

#include "platform/data/Errors.h"
#include "platform/data/KeysetPaging.h"
#include "platform/data/odbc/OdbcText.h"

namespace odbc {
namespace {

// Rows read per keyset page.
constexpr std::size_t kPageSize = 500;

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
    if (!m_keyNames.empty()) {
        const Dialect& dialect = *m_session->dialect;
        m_lockUnlessHeldSql = dialect.lockRowUnlessHeld(m_meta.name, m_columnNames, m_keyNames);
        m_lockRowsFromSql =
            dialect.lockRowsFrom(m_meta.name, m_columnNames, m_keyNames,
                                 static_cast<std::size_t>(m_session->commitGroupRows));
    }
    m_group = data::CommitGroup(
        m_lockUnlessHeldSql && m_lockRowsFromSql ? m_session->commitGroupRows : 1);
    readPage(false);
    if (!m_ahead.empty()) {
        m_current = std::move(m_ahead.front());
        m_ahead.pop_front();
    }
}

OdbcTable::~OdbcTable() {
    m_transaction = Transaction();  // rolled back: only close() commits a group
    try {
        close();
    } catch (const data::EngineError&) {
        // A destructor cannot report; close() is the place that does.
    }
}

void OdbcTable::requireOpen() const {
    if (m_closed) {
        throw data::tableError(data::kTableClosed, m_meta.displayName);
    }
}

std::vector<std::string> OdbcTable::rowLines() const {
    if (!m_current) {
        return {};
    }
    return {"Key: " + keyDescription(*m_current)};
}

data::FieldValue OdbcTable::value(std::size_t column) const {
    requireOpen();
    if (!m_current) {
        throw data::tableError(data::kNoCurrentRecord, m_meta.displayName);
    }
    if (column >= m_current->size()) {
        throw data::EngineError("Table '" + m_meta.displayName + "' has no such value to read.");
    }
    return (*m_current)[column];
}

std::vector<std::string> OdbcTable::readOnlyLines() const {
    return {"Table: " + m_meta.displayName,
            "Reason: it has neither a primary key nor a unique index over columns that cannot be "
            "null, so a row cannot be told apart from the others"};
}

std::int64_t OdbcTable::recordCount() {
    requireOpen();
    Statement statement(m_session->connection);
    WideText sql = utf8ToWide(m_session->dialect->countRows(m_meta.name));
    const std::string context = "Cannot count the records of table '" + m_meta.displayName + "'.";
    statement.check(SQLExecDirectW(statement.get(), sql.data(), SQL_NTS), context);
    const OpenResult result(statement);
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
        for (std::size_t keyColumn : data::keyAfterParameters(m_meta.key.size())) {
            const std::size_t column = m_meta.key[keyColumn];
            parameters.push_back({column, &(*m_current)[column]});
        }
        bind(statement, parameters);
        statement.check(SQLExecute(statement.get()), context);
    } else {
        WideText text = utf8ToWide(sql);
        statement.check(SQLExecDirectW(statement.get(), text.data(), SQL_NTS), context);
    }
    const OpenResult result(statement);
    while (fetchRow(statement, context)) {
        m_ahead.push_back(readRow(statement));
    }
}

void OdbcTable::next() {
    requireOpen();
    if (m_editing) {
        throw data::tableError(data::kEditPending, m_meta.displayName, rowLines());
    }
    if (!m_current) {
        return;
    }
    try {
        if (m_transaction && m_group.isDue()) {
            commitGroup();
        }
        if (m_ahead.empty() && !isReadOnly()) {
            readPage(true);
        }
    } catch (const data::EngineError& error) {
        const int rows = m_group.posted();
        dropGroup();
        throw data::groupPutBack(error, rows);
    }
    if (!m_ahead.empty()) {
        m_current = std::move(m_ahead.front());
        m_ahead.pop_front();
    }
}

bool OdbcTable::lockCurrentRow(bool unlessHeld) {
    const Dialect& dialect = *m_session->dialect;
    Statement& statement =
        unlessHeld ? prepared(m_tryLockStatement, m_tryLockSql, m_session->connection,
                              *dialect.lockRowUnlessHeld(m_meta.name, m_columnNames, m_keyNames))
                   : prepared(m_lockStatement, m_lockSql, m_session->connection,
                              dialect.lockRow(m_meta.name, m_columnNames, m_keyNames));
    bind(statement, keyParameters(*m_current));
    if (dialect.boundsLockWaitByQueryTimeout()) {
        const SQLULEN seconds = static_cast<SQLULEN>(std::max(1, m_session->lockTimeoutMs / 1000));
        SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(seconds), SQL_IS_UINTEGER);
    }
    SQLRETURN result = SQLExecute(statement.get());
    const OpenResult opened(statement);
    if (SQL_SUCCEEDED(result)) {
        result = SQLFetch(statement.get());
    }
    if (result == SQL_NO_DATA && unlessHeld) {
        return false;
    }
    const std::string where = "Table: " + m_meta.displayName;
    if (result == SQL_NO_DATA) {
        throw data::tableError(data::kRowVanished, m_meta.displayName, rowLines());
    }
    if (!SQL_SUCCEEDED(result)) {
        const auto diagnostics = statement.diagnostics();
        std::vector<std::string> lines{
            dialect.isLockConflict(diagnostics) ? data::kRowHeld : "Cannot lock the record.",
            where};
        const std::vector<std::string> row = rowLines();
        lines.insert(lines.end(), row.begin(), row.end());
        throw diagnosedError(lines, diagnostics);
    }
    m_current = readRow(statement);
    return true;
}

std::vector<data::FieldValue> OdbcTable::keyOf(const Row& row) const {
    std::vector<data::FieldValue> key;
    for (std::size_t index : m_meta.key) {
        key.push_back(row[index]);
    }
    return key;
}

void OdbcTable::lockGroupRows() {
    Statement& statement =
        prepared(m_lockRowsStatement, m_lockRowsSql, m_session->connection, *m_lockRowsFromSql);
    std::vector<Parameter> parameters;
    for (std::size_t keyColumn : data::keyAfterParameters(m_meta.key.size())) {
        const std::size_t column = m_meta.key[keyColumn];
        parameters.push_back({column, &(*m_current)[column]});
    }
    bind(statement, parameters);
    const std::string context = "Cannot lock the records of table '" + m_meta.displayName + "'.";
    statement.check(SQLExecute(statement.get()), context);
    const OpenResult result(statement);
    while (fetchRow(statement, context)) {
        Row row = readRow(statement);
        std::vector<data::FieldValue> key = keyOf(row);
        m_groupRows.emplace(std::move(key), std::move(row));
    }
}

bool OdbcTable::takeGroupRow() {
    const auto found = m_groupRows.find(keyOf(*m_current));
    if (found == m_groupRows.end()) {
        return false;
    }
    m_current = std::move(found->second);
    m_groupRows.erase(found);
    return true;
}

void OdbcTable::writePendingRows() {
    std::map<std::vector<std::size_t>, std::vector<const PendingRow*>> byColumns;
    for (const PendingRow& row : m_pendingRows) {
        byColumns[row.columns].push_back(&row);
    }
    for (const auto& [columns, rows] : byColumns) {
        writeRows(columns, rows);
    }
    m_pendingRows.clear();
}

void OdbcTable::writeRows(const std::vector<std::size_t>& columns,
                          const std::vector<const PendingRow*>& rows) {
    Identifiers names;
    for (std::size_t column : columns) {
        names.push_back(m_columnNames[column]);
    }
    const std::string sql = m_session->dialect->update(m_meta.name, names, m_keyNames);
    auto found = m_arrayUpdates.find(sql);
    if (found == m_arrayUpdates.end()) {
        std::optional<Statement> slot;
        std::string slotSql;
        prepared(slot, slotSql, m_session->connection, sql);
        found = m_arrayUpdates.emplace(sql, std::move(*slot)).first;
    }
    Statement& statement = found->second;
    const std::string context = "Cannot write the records of table '" + m_meta.displayName + "'.";

    // One buffer per parameter, column-wise: each row's text in a slot as wide as the longest.
    const std::size_t count = rows.size();
    std::vector<std::size_t> parameterColumns = columns;
    parameterColumns.insert(parameterColumns.end(), m_meta.key.begin(), m_meta.key.end());
    std::vector<WideText> buffers(parameterColumns.size());
    std::vector<std::vector<SQLLEN>> lengths(parameterColumns.size(),
                                             std::vector<SQLLEN>(count, 0));
    SQLFreeStmt(statement.get(), SQL_RESET_PARAMS);
    for (std::size_t p = 0; p < parameterColumns.size(); ++p) {
        const std::size_t column = parameterColumns[p];
        const bool isKey = p >= columns.size();
        std::vector<WideText> texts(count);
        std::size_t widest = 1;
        for (std::size_t r = 0; r < count; ++r) {
            const data::FieldValue& value =
                isKey ? rows[r]->key[p - columns.size()] : rows[r]->values[column];
            if (value) {
                texts[r] = cp1252ToWide(*value);
                lengths[p][r] = static_cast<SQLLEN>(texts[r].size() * sizeof(SQLWCHAR));
                widest = std::max(widest, texts[r].size());
            } else {
                lengths[p][r] = SQL_NULL_DATA;
            }
        }
        const std::size_t slot = widest + 1;
        buffers[p].assign(slot * count, 0);
        for (std::size_t r = 0; r < count; ++r) {
            std::copy(texts[r].begin(), texts[r].end(), buffers[p].begin() + r * slot);
        }
        const ColumnMeta& meta = m_meta.columns[column];
        const SQLULEN size = meta.size > 0 ? meta.size : widest;
        const SQLSMALLINT type = meta.sqlType == SQL_UNKNOWN_TYPE ? SQL_WVARCHAR : meta.sqlType;
        statement.check(
            SQLBindParameter(statement.get(), static_cast<SQLUSMALLINT>(p + 1), SQL_PARAM_INPUT,
                             SQL_C_WCHAR, type, size, meta.decimalDigits, buffers[p].data(),
                             static_cast<SQLLEN>(slot * sizeof(SQLWCHAR)), lengths[p].data()),
            "Cannot pass a value of column '" + driverTextToCp1252(meta.name) + "'.");
    }
    std::vector<SQLUSMALLINT> statuses(count, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    const auto setAttribute = [&](SQLINTEGER attribute, SQLPOINTER value) {
        statement.check(SQLSetStmtAttrW(statement.get(), attribute, value, 0), context);
    };
    setAttribute(SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN));
    setAttribute(SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(count));
    setAttribute(SQL_ATTR_PARAM_STATUS_PTR, statuses.data());
    setAttribute(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);

    const SQLRETURN result = SQLExecute(statement.get());
    const OpenResult opened(statement);
    statement.check(result, context);
    // Every row's count, whether the driver gives one per parameter set or one for them all.
    SQLLEN total = 0;
    for (SQLRETURN more = SQL_SUCCESS; more != SQL_NO_DATA;
         more = SQLMoreResults(statement.get())) {
        statement.check(more, context);
        SQLLEN rowsChanged = 0;
        statement.check(SQLRowCount(statement.get(), &rowsChanged), context);
        total += std::max<SQLLEN>(rowsChanged, 0);
    }
    bool failed = processed != count;
    for (SQLUSMALLINT status : statuses) {
        failed = failed || status == SQL_PARAM_ERROR;
    }
    if (failed || total != static_cast<SQLLEN>(count)) {
        throw data::tableError(context, m_meta.displayName,
                               {"The updates changed " + std::to_string(total) + " of " +
                                std::to_string(count) + " records."});
    }
}

void OdbcTable::commitGroup() {
    writePendingRows();
    m_groupRows.clear();
    m_waitedForLock = false;
    if (m_transaction) {
        m_transaction.commit();
    }
    // After the commit, so that a failed one still counts the rows it puts back.
    m_group.end();
}

void OdbcTable::dropGroup() noexcept {
    m_pendingRows.clear();
    m_groupRows.clear();
    m_group.end();
    m_waitedForLock = false;
    m_editing = false;
    m_transaction = Transaction();
}

void OdbcTable::failPost() noexcept {
    if (m_group.isGrouped()) {
        dropGroup();
    } else if (!m_transaction) {
        // The commit itself failed: the transaction is gone, and the edit with it.
        m_editing = false;
    }
}

void OdbcTable::edit() {
    requireOpen();
    if (m_editing) {
        throw data::tableError(data::kAlreadyEditing, m_meta.displayName, rowLines());
    }
    if (isReadOnly()) {
        std::vector<std::string> lines = readOnlyLines();
        lines.insert(lines.begin(), data::kTableReadOnly);
        throw data::EngineError(lines);
    }
    if (!m_current) {
        throw data::tableError(data::kNoCurrentRecord, m_meta.displayName);
    }
    const std::vector<std::string> where{"Table: " + m_meta.displayName, rowLines().front()};
    try {
        if (m_group.isGrouped()) {
            if (!m_transaction) {
                m_transaction = Transaction(*m_session, where);
                m_group.begin();
                lockGroupRows();
            }
            if (takeGroupRow() || lockCurrentRow(true)) {
                m_editing = true;
                return;
            }
            // Held by another user, or gone: the group commits before the wait.
            commitGroup();
        }
        m_transaction = Transaction(*m_session, where);
        lockCurrentRow(false);
        m_group.begin();
        m_waitedForLock = true;
        m_editing = true;
    } catch (const data::EngineError& error) {
        const int rows = m_group.posted();
        dropGroup();
        throw data::groupPutBack(error, rows);
    }
}

void OdbcTable::post(const std::vector<data::ColumnChange>& changes) {
    requireOpen();
    if (!m_editing) {
        throw data::tableError(data::kNotEditing, m_meta.displayName);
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
            std::vector<std::string> lines{"Field: " + column.name,
                                           "Field size: " + std::to_string(column.size),
                                           "Value length: " + std::to_string(change.value->size())};
            const std::vector<std::string> row = rowLines();
            lines.insert(lines.end(), row.begin(), row.end());
            throw data::tableError(data::kValueTooLong, m_meta.displayName, lines);
        }
        updated[change.column] = change.value;
        changed[change.column] = true;
    }

    Identifiers names;
    std::vector<Parameter> parameters;
    std::vector<std::size_t> changedColumns;
    for (std::size_t c = 0; c < changed.size(); ++c) {
        if (changed[c]) {
            names.push_back(m_columnNames[c]);
            parameters.push_back({c, &updated[c]});
            changedColumns.push_back(c);
        }
    }
    bool keyChanged = false;
    for (std::size_t index : m_meta.key) {
        keyChanged = keyChanged || updated[index] != (*m_current)[index];
    }
    try {
        if (!names.empty() && m_group.isGrouped() && !keyChanged &&
            m_session->dialect->takesParameterArrays()) {
            m_pendingRows.push_back({updated, keyOf(*m_current), std::move(changedColumns)});
        } else if (!names.empty()) {
            const auto key = keyParameters(*m_current);
            parameters.insert(parameters.end(), key.begin(), key.end());
            writeRow(names, parameters);
        }
        m_editing = false;
        m_group.rowPosted();
        if (!m_group.isGrouped() || m_waitedForLock || m_group.isDue()) {
            commitGroup();
        }
    } catch (const data::EngineError& error) {
        const int rows = m_group.isGrouped() ? m_group.posted() : 0;
        failPost();
        throw data::groupPutBack(error, rows);
    }

    m_current = std::move(updated);
    if (keyChanged) {
        m_ahead.clear();
    }
}

void OdbcTable::writeRow(const Identifiers& names, const std::vector<Parameter>& parameters) {
    Statement& statement = prepared(m_updateStatement, m_updateSql, m_session->connection,
                                    m_session->dialect->update(m_meta.name, names, m_keyNames));
    bind(statement, parameters);
    const std::string context = "Cannot write the record of table '" + m_meta.displayName + "'.";
    const SQLRETURN result = SQLExecute(statement.get());
    const OpenResult opened(statement);
    SQLLEN rows = 0;
    if (result != SQL_NO_DATA) {
        try {
            statement.check(result, context);
            statement.check(SQLRowCount(statement.get(), &rows), context);
        } catch (const data::EngineError& refused) {
            // The data source refused this row (a constraint, a unique index, a trigger): say
            // which.
            throw data::EngineError(std::string(refused.what()) + "\n" + rowLines().front());
        }
    }
    if (rows == 0) {
        throw data::tableError(data::kRowVanished, m_meta.displayName, rowLines());
    }
    if (rows != 1) {
        throw data::tableError(context, m_meta.displayName,
                               {rowLines().front(), "The update changed " + std::to_string(rows) +
                                                        " records instead of one."});
    }
}

void OdbcTable::cancel() {
    requireOpen();
    m_editing = false;
    if (!m_transaction) {
        return;
    }
    if (!m_group.isGrouped()) {
        m_transaction.rollback();
        return;
    }
    // The rows posted before stay: the commit releases this row with nothing of it written.
    try {
        commitGroup();
    } catch (const data::EngineError& error) {
        const int rows = m_group.posted();
        dropGroup();
        throw data::groupPutBack(error, rows);
    }
}

void OdbcTable::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_editing = false;
    const auto release = [this] {
        m_pageStatement.reset();
        m_lockStatement.reset();
        m_tryLockStatement.reset();
        m_lockRowsStatement.reset();
        m_updateStatement.reset();
        m_arrayUpdates.clear();
        m_ahead.clear();
        m_current.reset();
    };
    try {
        // Rows posted in a group are committed; an edit of no group ends with nothing written.
        if (m_transaction && m_group.isGrouped()) {
            commitGroup();
        } else if (m_transaction) {
            m_transaction.rollback();
        }
    } catch (const data::EngineError& error) {
        const int rows = m_group.posted();
        dropGroup();
        release();
        throw data::groupPutBack(error, rows);
    }
    release();
}

}  // namespace odbc
