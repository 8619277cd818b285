/*
 * Reads one table through ODBC and locks and updates its rows. The constructor reads the first
 * page and starts the walk with it; later pages resume after the key of a given row. An edit opens
 * a transaction, locks its row, which also rereads it, and then writes it by its key; a group
 * locks and updates several rows at once. Prepared statements are kept between calls, and those
 * that bind() fills share one set of parameter buffers, so each must be executed before the next
 * bind().
 */
#include "platform/data/odbc/OdbcTable.h"

#include <algorithm>
#include <array>

#include "platform/data/Errors.h"
#include "platform/data/KeysetPaging.h"
#include "platform/data/odbc/OdbcText.h"
#include "platform/data/odbc/OdbcTexts.h"

namespace odbc {
namespace {

// Rows read per keyset page.
constexpr std::size_t kPageSize = 500;

bool fetchRow(const Statement& statement, const std::string& context) {
    const SQLRETURN result = SQLFetch(statement.get());
    // The end of the rows is not a success code, so it has to be sorted out before check(), which
    // would raise it as an error.
    if (result == SQL_NO_DATA) {
        return false;
    }
    statement.check(result, context);
    return true;
}

// Prepares `sql` in `slot` unless it already holds it.
Statement& prepared(std::optional<Statement>& slot, std::string& slotSql,
                    const ConnectionHandle& connection, const std::string& sql) {
    // A slot holds one statement, so alternating between two SQL texts prepares each time. It is
    // emptied first: if the preparation throws, the next call finds no statement and prepares
    // again.
    if (!slot || slotSql != sql) {
        slot.reset();
        slotSql.clear();
        slot.emplace(prepareStatement(connection, sql));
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
    // Without a key no row can be singled out, so both lock texts stay unset.
    if (!m_keyNames.empty()) {
        const Dialect& dialect = *m_session->dialect;
        m_lockUnlessHeldSql = dialect.lockRowUnlessHeld(m_meta.name, m_columnNames, m_keyNames);
        m_lockRowsFromSql =
            dialect.lockRowsFrom(m_meta.name, m_columnNames, m_keyNames,
                                 static_cast<std::size_t>(m_session->commitGroupRows));
    }
    // Grouping needs both lock statements from the dialect; if either is missing, the group size
    // is 1 whatever the session asks for.
    startWalk(m_meta.key, m_lockUnlessHeldSql && m_lockRowsFromSql ? m_session->commitGroupRows : 1,
              readPage(nullptr));
}

OdbcTable::~OdbcTable() {
    m_transaction = Transaction();  // rolled back: only close() commits a group
    try {
        close();
    } catch (const data::EngineError&) {
        // A destructor cannot report; close() is the place that does.
    }
}

std::vector<std::string> OdbcTable::rowLines() const {
    // Gives no line for a table without a key. Callers that take front() therefore need a keyed
    // table.
    if (m_meta.key.empty()) {
        return {};
    }
    return {keyLine(currentRow())};
}

std::vector<std::string> OdbcTable::readOnlyReason() const {
    // Opened read-only on request: the request is the reason, unless a writer would find the
    // table read-only too.
    if (m_session->readOnly && !readOnlyForWriters()) {
        return {data::kOpenedReadOnlyReason};
    }
    return {data::reasonLine(texts::kNoKeyReason), data::kCreateAKey};
}

// Gives -1 when the count yields no row or a null. It runs on a statement of its own, so the kept
// statements and their parameters are untouched.
std::int64_t OdbcTable::countRows() {
    Statement statement(m_session->connection);
    WideText sql = utf8ToWide(m_session->dialect->countRows(m_meta.name));
    const std::string context = texts::cannotCountRecords(m_meta.displayName);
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

// ODBC keeps the addresses given here and reads them only at SQLExecute, so the buffers are
// members and get their full size before the loop; growing them inside it could move entries
// already bound. The values are converted into these buffers, so the caller's row may change once
// this returns.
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
            // The length is in bytes and leaves out the terminator added below: "AB" gives 4 with
            // a two-byte SQLWCHAR.
            m_parameterLengths[i] = static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR));
        } else {
            m_parameterLengths[i] = SQL_NULL_DATA;
        }
        const std::size_t characters = text.size();
        // Must come before data() is taken, as growing the text can move it. It also gives a null
        // or empty value a real buffer.
        text.push_back(0);
        // A column of unknown size takes the length of the text, at least 1 because a size of 0
        // can be refused: "AB" gives 2, an empty or null value 1.
        const SQLULEN size = column.size > 0 ? column.size : std::max<SQLULEN>(1, characters);
        const SQLSMALLINT type = column.sqlType == SQL_UNKNOWN_TYPE ? SQL_WVARCHAR : column.sqlType;
        statement.check(
            SQLBindParameter(statement.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                             SQL_C_WCHAR, type, size, column.decimalDigits, text.data(),
                             static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR)),
                             &m_parameterLengths[i]),
            texts::cannotPassValue(driverTextToCp1252(column.name)));
    }
}

// Columns are fetched in rising order, as many drivers demand of SQLGetData, and a long value
// arrives in pieces. With a two-byte SQLWCHAR the buffer is 512 bytes: 255 characters and a
// terminator. For 300 characters the first call reports 600 bytes, so 255 are taken and the loop
// goes on; the second reports 90 bytes, and the last 45 are added.
OdbcTable::Row OdbcTable::readRow(const Statement& statement) const {
    Row row;
    row.values.resize(m_meta.columns.size());
    std::array<SQLWCHAR, 256> buffer;
    for (std::size_t c = 0; c < row.values.size(); ++c) {
        std::string value;
        for (bool more = true; more;) {
            SQLLEN indicator = 0;
            const SQLRETURN result =
                SQLGetData(statement.get(), static_cast<SQLUSMALLINT>(c + 1), SQL_C_WCHAR,
                           buffer.data(), sizeof buffer, &indicator);
            if (result == SQL_NO_DATA) {
                break;
            }
            statement.check(result, texts::cannotReadColumn(m_columns[c].name, m_meta.displayName));
            if (indicator == SQL_NULL_DATA) {
                row.values[c] = std::nullopt;
                break;
            }
            // SQL_SUCCESS_WITH_INFO can also carry a plain warning, so the length decides whether
            // the value was cut. It counts what was left before this call, or is SQL_NO_TOTAL when
            // the driver cannot tell.
            more = result == SQL_SUCCESS_WITH_INFO &&
                   (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer));
            const std::size_t units =
                more ? buffer.size() - 1 : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
            value += wideToCp1252(buffer.data(), units);
            // Set even when the piece is empty, so that an empty text stays distinct from a null.
            row.values[c] = value;
        }
    }
    for (std::size_t index : m_meta.key) {
        row.key.push_back(row.values[index].value_or(""));
    }
    return row;
}

// The parameters point into the row, which must stay in place until bind() has converted them.
std::vector<OdbcTable::Parameter> OdbcTable::keyParameters(const Row& row) const {
    std::vector<Parameter> parameters;
    for (std::size_t index : m_meta.key) {
        parameters.push_back({index, &row.values[index]});
    }
    return parameters;
}

std::vector<OdbcTable::Parameter> OdbcTable::keyAfterParameters(const Row& row) const {
    std::vector<Parameter> parameters;
    // The helper gives positions within the key, not table columns. With the key on columns 2 and
    // 0, position 1 means column 0.
    for (std::size_t keyColumn : data::keyAfterParameters(m_meta.key.size())) {
        const std::size_t column = m_meta.key[keyColumn];
        parameters.push_back({column, &row.values[column]});
    }
    return parameters;
}

std::string OdbcTable::keyLine(const Row& row) const {
    std::vector<data::KeyPart> key;
    for (std::size_t index : m_meta.key) {
        key.push_back({m_columns[index].name,
                       data::shownServerValue(m_columns[index].isText, row.values[index])});
    }
    return data::keyLine(key);
}

std::vector<OdbcTable::Row> OdbcTable::readRows(const Statement& statement,
                                                const std::string& context) const {
    // Closes the cursor on return and also when a fetch throws, so a kept statement can be
    // executed again for the next page or group.
    const OpenResult result(statement);
    std::vector<Row> rows;
    while (fetchRow(statement, context)) {
        rows.push_back(readRow(statement));
    }
    return rows;
}

std::vector<OdbcTable::Row> OdbcTable::readPage(const Row* after) {
    // A table without a key is read whole at once: it has no order to resume a page from.
    const std::string sql =
        m_meta.key.empty()
            ? m_session->dialect->selectAll(m_meta.name, m_columnNames)
            : m_session->dialect->selectPage(
                  m_meta.name, m_columnNames, m_keyNames,
                  after ? Dialect::PageStart::AfterKey : Dialect::PageStart::First, kPageSize);
    const std::string context = texts::cannotReadTable(m_meta.displayName);
    // The first page runs once, on a local statement that must outlive readRows() below. Later
    // pages share one SQL text and differ only in their key values, so their statement stays
    // prepared.
    std::optional<Statement> first;
    Statement& statement = after ? prepared(m_pageStatement, m_pageSql, m_session->connection, sql)
                                 : first.emplace(m_session->connection);
    if (after) {
        bind(statement, keyAfterParameters(*after));
        statement.check(SQLExecute(statement.get()), context);
    } else {
        WideText text = utf8ToWide(sql);
        statement.check(SQLExecDirectW(statement.get(), text.data(), SQL_NTS), context);
    }
    return readRows(statement, context);
}

std::vector<OdbcTable::Row> OdbcTable::rowsAfter(const Row& row) {
    if (m_meta.key.empty()) {
        return {};  // read whole when the table opened
    }
    return readPage(&row);
}

// The hint is not used here; lockRow() acts on it. The table must have a key, as front() needs a
// line.
void OdbcTable::beginTransaction(data::WhenHeld /*whenHeld*/) {
    m_transaction =
        Transaction(*m_session, {data::tableLine(m_meta.displayName), rowLines().front()});
}

// Under PassBy, false means the statement found no row to lock, and the caller cannot tell a held
// row from a deleted one. Otherwise a missing row raises an error. On success the row is replaced
// by the values read under the lock.
bool OdbcTable::lockRow(Row& row, data::WhenHeld whenHeld) {
    const bool unlessHeld = whenHeld == data::WhenHeld::PassBy;
    const Dialect& dialect = *m_session->dialect;
    Statement& statement =
        unlessHeld ? prepared(m_tryLockStatement, m_tryLockSql, m_session->connection,
                              *dialect.lockRowUnlessHeld(m_meta.name, m_columnNames, m_keyNames))
                   : prepared(m_lockStatement, m_lockSql, m_session->connection,
                              dialect.lockRow(m_meta.name, m_columnNames, m_keyNames));
    bind(statement, keyParameters(row));
    if (dialect.boundsLockWaitByQueryTimeout()) {
        // The attribute takes whole seconds, and 0 would mean waiting without limit, hence the
        // minimum: 5000 ms gives 5, 500 ms gives 1 rather than 0.
        const SQLULEN seconds = static_cast<SQLULEN>(std::max(1, m_session->lockTimeoutMs / 1000));
        SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(seconds), SQL_IS_UINTEGER);
    }
    SQLRETURN result = SQLExecute(statement.get());
    const OpenResult opened(statement);
    // A lock conflict may show up at the execution or only at the fetch, so both results go
    // through the same tests below.
    if (SQL_SUCCEEDED(result)) {
        result = SQLFetch(statement.get());
    }
    if (result == SQL_NO_DATA && unlessHeld) {
        return false;
    }
    if (result == SQL_NO_DATA) {
        throw rowFailure(data::kRowVanished);
    }
    if (!SQL_SUCCEEDED(result)) {
        // Read before anything else is called on the statement, since a further call would replace
        // the diagnostics.
        const auto diagnostics = statement.diagnostics();
        throw diagnosedError(
            rowFailureLines(dialect.isLockConflict(diagnostics) ? data::kRowHeld
                                                                : texts::kCannotLockRecord),
            diagnostics);
    }
    row = readRow(statement);
    return true;
}

// Needs the SQL built in the constructor, whose row limit is the session's group size. The rows
// come back as read by the locking statement.
std::vector<OdbcTable::Row> OdbcTable::lockRowsFrom(const Row& from) {
    Statement& statement =
        prepared(m_lockRowsStatement, m_lockRowsSql, m_session->connection, *m_lockRowsFromSql);
    bind(statement, keyAfterParameters(from));
    const std::string context = texts::cannotLockRecords(m_meta.displayName);
    statement.check(SQLExecute(statement.get()), context);
    return readRows(statement, context);
}

// Keeps one array update for each distinct list of changed columns, so groups that change the same
// columns reuse it.
ArrayUpdate& OdbcTable::arrayUpdateFor(const std::vector<std::size_t>& columns) {
    auto found = m_arrayUpdates.find(columns);
    if (found == m_arrayUpdates.end()) {
        Identifiers names;
        for (std::size_t column : columns) {
            names.push_back(m_columnNames[column]);
        }
        found = m_arrayUpdates
                    .try_emplace(columns, m_session->connection,
                                 m_session->dialect->update(m_meta.name, names, m_keyNames))
                    .first;
    }
    return found->second;
}

// Each row must have changed exactly the given columns, in the same order, because its values are
// matched to the parameters by position. With columns 1 and 3 and the key on column 0, each row
// supplies the values of 1, 3 and then 0.
void OdbcTable::updateRows(const std::vector<std::size_t>& columns,
                           const std::vector<const data::PendingUpdate*>& rows) {
    // The parameters: the changed columns' values, then the key.
    std::vector<const ColumnMeta*> parameters;
    for (std::size_t column : columns) {
        parameters.push_back(&m_meta.columns[column]);
    }
    for (std::size_t column : m_meta.key) {
        parameters.push_back(&m_meta.columns[column]);
    }
    std::vector<std::vector<data::FieldValue>> keys;
    // The value lists point into these keys, so they have to live until the execution below; the
    // reserve keeps the outer vector from moving as it fills.
    keys.reserve(rows.size());
    std::vector<std::vector<const data::FieldValue*>> values;
    for (const data::PendingUpdate* row : rows) {
        std::vector<const data::FieldValue*>& set = values.emplace_back();
        for (const auto& entry : row->changed) {
            set.push_back(&entry.second);
        }
        const std::vector<data::FieldValue>& key =
            keys.emplace_back(row->key.begin(), row->key.end());
        for (const data::FieldValue& value : key) {
            set.push_back(&value);
        }
    }
    arrayUpdateFor(columns).execute(
        parameters, values, texts::cannotWriteRecords(m_meta.displayName), m_meta.displayName);
}

// The new values are bound from the copy, but the key from the old row, since that is what the
// table still holds. Changing key 7 to 9 sets 9 where the key is 7, and the returned row carries
// key 9.
OdbcTable::Row OdbcTable::updateRow(const Row& row, const data::ChangedColumns& changed) {
    Row updated = row;
    Identifiers names;
    std::vector<Parameter> parameters;
    for (const auto& [column, value] : changed) {
        updated.values[column] = value;
        names.push_back(m_columnNames[column]);
        parameters.push_back({column, &updated.values[column]});
    }
    const std::vector<Parameter> key = keyParameters(row);
    // The key goes last, matching the order of the markers in the update: the set values first,
    // then the condition.
    parameters.insert(parameters.end(), key.begin(), key.end());
    writeRow(names, parameters);
    updated.key.clear();
    for (std::size_t index : m_meta.key) {
        updated.key.push_back(updated.values[index].value_or(""));
    }
    return updated;
}

void OdbcTable::writeRow(const Identifiers& names, const std::vector<Parameter>& parameters) {
    Statement& statement = prepared(m_updateStatement, m_updateSql, m_session->connection,
                                    m_session->dialect->update(m_meta.name, names, m_keyNames));
    bind(statement, parameters);
    const std::string context = texts::cannotWriteRecord(m_meta.displayName);
    const SQLRETURN result = SQLExecute(statement.get());
    const OpenResult opened(statement);
    SQLLEN rows = 0;
    // ODBC 3 reports an update that matched nothing as SQL_NO_DATA. The count then stays 0 and the
    // row is reported as vanished below, not as a failed write.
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
        throw rowFailure(data::kRowVanished);
    }
    // Catches a key that matches several rows, and also the -1 a driver gives when it cannot
    // count.
    if (rows != 1) {
        throw rowFailure(context, {texts::updateChangedRows(long(rows))});
    }
}

// The SQL texts may stay behind: prepared() also tests the slot itself, so the next use prepares
// anew.
void OdbcTable::releaseStatements() noexcept {
    m_pageStatement.reset();
    m_lockStatement.reset();
    m_tryLockStatement.reset();
    m_lockRowsStatement.reset();
    m_updateStatement.reset();
    m_arrayUpdates.clear();
}

}  // namespace odbc
