#include "platform/data/interbase/InterbaseCursor.h"

#include "platform/data/Errors.h"
#include "platform/data/KeysetPaging.h"
#include "platform/data/interbase/Query.h"
#include "platform/data/interbase/Sql.h"

#include <algorithm>

namespace interbase {

template <typename Work>
void InterbaseCursor::failingWith(void (InterbaseCursor::*onFailure)(), Work work) {
    // The rows of a group that the failure rolls back, to say so.
    const auto putBack = [&] { return m_group.isGrouped() ? m_group.posted() : 0; };
    try {
        work();
    } catch (const Firebird::FbException& error) {
        const int rows = putBack();
        (this->*onFailure)();
        try {
            m_attachment->raise(error);
        } catch (const data::EngineError& raised) {
            throw data::groupPutBack(raised, rows);
        }
    } catch (const data::EngineError& error) {
        const int rows = putBack();
        (this->*onFailure)();
        throw data::groupPutBack(error, rows);
    }
}

InterbaseCursor::InterbaseCursor(std::shared_ptr<Attachment> attachment,
                                 const std::string& tableName)
    : m_attachment(std::move(attachment)),
      m_readTransaction(m_attachment->get(), readOnlyTpb()),
      m_group(m_attachment->commitGroupRows()) {
    m_schema = loadSchema(m_attachment->get(), m_readTransaction.get(), tableName);
    std::vector<std::string> names;
    for (const data::ColumnInfo& column : m_schema.columns) {
        names.push_back(column.name);
        m_isBlob.push_back(column.typeName == "Memo" || column.typeName == "Blob");
    }
    for (std::size_t k : m_schema.key) {
        m_keyNames.push_back(m_schema.columns[k].name);
    }
    m_readOnly = m_schema.key.empty() || m_attachment->isReadOnly();
    const std::string table = quoteIdentifier(m_schema.name);
    m_open = true;

    if (m_schema.key.empty()) {
        m_selectList = columnList(names);
        m_scan = prepare("SELECT " + m_selectList + " FROM " + table);
        Status status;
        m_scanCursor = Cursor(m_scan.statement->get()->openCursor(
            status.get(), m_readTransaction.get(), nullptr, nullptr, m_scan.output->metadata(), 0));
        if (m_scanCursor.fetch(m_scan.output->data())) {
            m_page.push_back(rowFrom(*m_scan.output));
        }
        return;
    }

    m_selectList = columnList(names) + ", " + columnList(m_keyNames);
    const std::string select = "SELECT " + m_selectList + " FROM " + table;
    // By position: the key columns stand twice in the select list, so their names are ambiguous.
    std::string order = " ORDER BY ";
    for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
        order += (k ? ", " : "") + std::to_string(names.size() + k + 1);
    }
    const std::string first = "SELECT FIRST " + std::to_string(kPageRows) + " ";
    m_firstPage = prepare(first + m_selectList + " FROM " + table + order);
    m_nextPage = prepare(first + m_selectList + " FROM " + table + " WHERE " +
                         data::keyAfter(quotedNames(m_keyNames)) + order);
    m_nextPageParams = data::keyAfterParameters(m_keyNames.size());
    m_lockRow =
        prepare(select + " WHERE " + data::keyEquals(quotedNames(m_keyNames)) + " WITH LOCK");

    for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
        m_allKeyParams.push_back(k);
    }
    m_nextPageInput.emplace(keyInput(m_nextPage, m_nextPageParams));
    m_lockRowInput.emplace(keyInput(m_lockRow, m_allKeyParams));
    if (m_group.isGrouped() && !m_readOnly) {
        m_lockRows = prepare("SELECT FIRST " + std::to_string(m_group.rows()) + " " + m_selectList +
                             " FROM " + table + " WHERE " + data::keyFrom(quotedNames(m_keyNames)) +
                             order + " WITH LOCK");
        m_lockRowsInput.emplace(keyInput(m_lockRows, m_nextPageParams));
    }
    m_page = fetchAll(m_firstPage, nullptr, m_readTransaction);
}

InterbaseCursor::Query InterbaseCursor::prepare(const std::string& sql) {
    Query query;
    query.statement =
        std::make_unique<Statement>(m_attachment->get(), m_readTransaction.get(), sql);
    query.output = std::make_unique<Message>(
        coercedOutput(query.statement->get(), static_cast<unsigned>(m_keyNames.size())));
    return query;
}

InterbaseCursor::Row InterbaseCursor::rowFrom(const Message& output) const {
    Row row;
    const std::size_t columns = m_schema.columns.size();
    for (std::size_t i = 0; i < columns; ++i) {
        row.values.push_back(m_isBlob[i] ? std::nullopt : output.text(i));
    }
    for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
        row.key.push_back(output.raw(columns + k));
    }
    return row;
}

// An input message whose parameters are key columns (keyParams[i] = key column of parameter i),
// typed exactly as the key columns come out of the walking statements.
Message InterbaseCursor::keyInput(const Query& query,
                                  const std::vector<std::size_t>& keyParams) const {
    const std::size_t columns = m_schema.columns.size();
    std::vector<FieldType> types;
    for (std::size_t k : keyParams) {
        types.push_back(m_firstPage.output->type(columns + k));
    }
    Status status;
    Ref<Firebird::IMessageMetadata> base(query.statement->get()->getInputMetadata(status.get()));
    return Message(retyped(base.get(), types));
}

void InterbaseCursor::bindKey(Message& input, const std::vector<std::size_t>& keyParams,
                              std::size_t firstParam, const Row& row) const {
    for (std::size_t i = 0; i < keyParams.size(); ++i) {
        input.setRaw(firstParam + i, row.key[keyParams[i]], false);
    }
}

std::vector<InterbaseCursor::Row> InterbaseCursor::fetchAll(Query& query, Message* input,
                                                            const Transaction& transaction) {
    Status status;
    Cursor cursor(query.statement->get()->openCursor(
        status.get(), transaction.get(), input ? input->metadata() : nullptr,
        input ? input->data() : nullptr, query.output->metadata(), 0));
    std::vector<Row> rows;
    while (cursor.fetch(query.output->data())) {
        rows.push_back(rowFrom(*query.output));
    }
    return rows;
}

void InterbaseCursor::requireOpen() const {
    if (!m_open) {
        throw data::tableError(data::kTableClosed, m_schema.name);
    }
}

std::vector<std::string> InterbaseCursor::rowLines() const {
    std::vector<std::string> lines;
    if (hasRow() && !m_keyNames.empty()) {
        std::string key = "Key:";
        for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
            key += (k ? ", " : " ") + m_keyNames[k] + " = " +
                   current().values[m_schema.key[k]].value_or("null");
        }
        lines.push_back(key);
    }
    return lines;
}

std::vector<std::string> InterbaseCursor::context(const std::string& first) const {
    std::vector<std::string> lines{first, "Table: " + m_schema.name};
    const std::vector<std::string> row = rowLines();
    lines.insert(lines.end(), row.begin(), row.end());
    return lines;
}

std::int64_t InterbaseCursor::recordCount() {
    requireOpen();
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    try {
        const std::vector<TextRow> rows =
            queryText(m_attachment->get(), m_readTransaction.get(),
                      "SELECT COUNT(*) FROM " + quoteIdentifier(m_schema.name));
        return std::stoll(rows.at(0).at(0).value());
    } catch (const Firebird::FbException& error) {
        m_attachment->raise(error);
    }
}

data::FieldValue InterbaseCursor::value(std::size_t column) const {
    requireOpen();
    if (!hasRow()) {
        throw data::tableError(data::kNoCurrentRecord, m_schema.name);
    }
    if (column >= m_schema.columns.size()) {
        throw data::EngineError(std::vector<std::string>{
            "Column number " + std::to_string(column) + " is out of range.",
            "Table: " + m_schema.name});
    }
    if (m_isBlob[column]) {
        throw data::EngineError(std::vector<std::string>{
            "Blob columns are not read by this driver.", "Table: " + m_schema.name,
            "Column: " + m_schema.columns[column].name});
    }
    return current().values[column];
}

bool InterbaseCursor::lockCurrentRow(Transaction& transaction, bool onlyTry) {
    bindKey(*m_lockRowInput, m_allKeyParams, 0, current());
    try {
        Status status;
        Cursor cursor(m_lockRow.statement->get()->openCursor(
            status.get(), transaction.get(), m_lockRowInput->metadata(), m_lockRowInput->data(),
            m_lockRow.output->metadata(), 0));
        if (!cursor.fetch(m_lockRow.output->data())) {
            throw data::tableError(data::kRowVanished, m_schema.name, rowLines());
        }
        m_page[m_pos] = rowFrom(*m_lockRow.output);
    } catch (const Firebird::FbException& error) {
        if (onlyTry && isLockConflict(error.getStatus())) {
            return false;
        }
        throw;
    }
    return true;
}

void InterbaseCursor::lockGroupRows() {
    bindKey(*m_lockRowsInput, m_nextPageParams, 0, current());
    try {
        for (Row& row : fetchAll(m_lockRows, &*m_lockRowsInput, m_writeTransaction)) {
            std::vector<std::string> key = row.key;
            m_groupRows.emplace(std::move(key), std::move(row));
        }
    } catch (const Firebird::FbException& error) {
        if (!isLockConflict(error.getStatus())) {
            throw;
        }
        // Which rows the failed statement had locked is not known: each is locked alone.
        m_groupRows.clear();
    }
}

bool InterbaseCursor::takeGroupRow() {
    const auto found = m_groupRows.find(current().key);
    if (found == m_groupRows.end()) {
        return false;
    }
    m_page[m_pos] = std::move(found->second);
    m_groupRows.erase(found);
    return true;
}

void InterbaseCursor::writePendingRows() {
    std::map<std::vector<std::size_t>, std::vector<const PendingRow*>> byColumns;
    for (const PendingRow& row : m_pendingRows) {
        std::vector<std::size_t> columns;
        for (const auto& entry : row.changed) {
            columns.push_back(entry.first);
        }
        byColumns[columns].push_back(&row);
    }
    for (const auto& [columns, rows] : byColumns) {
        for (std::size_t first = 0; first < rows.size(); first += kBlockRows) {
            const std::size_t end = std::min(rows.size(), first + kBlockRows);
            writeBlock(columns,
                       std::vector<const PendingRow*>(rows.begin() + first, rows.begin() + end));
        }
    }
    m_pendingRows.clear();
}

void InterbaseCursor::writeBlock(const std::vector<std::size_t>& columns,
                                 const std::vector<const PendingRow*>& rows) {
    const std::string table = quoteIdentifier(m_schema.name);
    const auto shape = std::make_pair(columns, rows.size());
    auto found = m_blocks.find(shape);
    if (found == m_blocks.end()) {
        // Parameters V<row>_<column> and K<row>_<key column>, typed as the columns they set.
        std::string parameters;
        std::string body;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string row = std::to_string(r) + "_";
            std::string set;
            std::string where;
            const auto declare = [&](const std::string& name, const std::string& column) {
                parameters += (parameters.empty() ? "" : ", ") + name + " TYPE OF COLUMN " + table +
                              "." + quoteIdentifier(column) + " = ?";
            };
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const std::string& column = m_schema.columns[columns[c]].name;
                declare("V" + row + std::to_string(c), column);
                set +=
                    (c ? ", " : "") + quoteIdentifier(column) + " = :V" + row + std::to_string(c);
            }
            for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
                declare("K" + row + std::to_string(k), m_keyNames[k]);
                where += (k ? " AND " : "") + quoteIdentifier(m_keyNames[k]) + " = :K" + row +
                         std::to_string(k);
            }
            body += "UPDATE " + table + " SET " + set + " WHERE " + where +
                    "; CHANGED = CHANGED + ROW_COUNT;\n";
        }
        Query block;
        block.statement = std::make_unique<Statement>(
            m_attachment->get(), m_readTransaction.get(),
            "EXECUTE BLOCK (" + parameters + ") RETURNS (CHANGED INTEGER) AS BEGIN CHANGED = 0;\n" +
                body + "SUSPEND;\nEND");
        block.output = std::make_unique<Message>(coercedOutput(block.statement->get()));
        found = m_blocks.emplace(shape, std::move(block)).first;
    }
    Query& block = found->second;

    Status status;
    Ref<Firebird::IMessageMetadata> base(block.statement->get()->getInputMetadata(status.get()));
    std::vector<FieldType> types;
    for (const PendingRow* row : rows) {
        appendParameterTypes(base.get(), row->changed, types);
    }
    Message input(retyped(base.get(), types));
    std::size_t param = 0;
    for (const PendingRow* row : rows) {
        for (const auto& entry : row->changed) {
            input.setText(param++, entry.second);
        }
        for (const std::string& key : row->key) {
            input.setRaw(param++, key, false);
        }
    }
    // A block that returns its count is read as a cursor of one row.
    Cursor cursor(block.statement->get()->openCursor(status.get(), m_writeTransaction.get(),
                                                     input.metadata(), input.data(),
                                                     block.output->metadata(), 0));
    const bool counted = cursor.fetch(block.output->data());
    cursor.reset();
    const std::string changed = counted ? block.output->text(0).value_or("0") : "0";
    if (changed != std::to_string(rows.size())) {
        throw data::tableError("Cannot write the records of the table.", m_schema.name,
                               {"The updates changed " + changed + " of " +
                                std::to_string(rows.size()) + " records."});
    }
}

void InterbaseCursor::commitGroup() {
    writePendingRows();
    m_groupRows.clear();
    m_waitedForLock = false;
    if (m_writeTransaction) {
        m_writeTransaction.commit();
    }
    // After the commit, so that a failed one still counts the rows it puts back.
    m_group.end();
}

void InterbaseCursor::dropGroup() {
    m_pendingRows.clear();
    m_groupRows.clear();
    m_group.end();
    m_waitedForLock = false;
    m_editing = false;
    m_writeTransaction.rollback();
}

std::vector<std::string> InterbaseCursor::readOnlyLines() const {
    return {"Table: " + m_schema.name,
            m_attachment->isReadOnly()
                ? "Reason: the database is read-only (gfix -mode read_write makes it writable)"
                : "Reason: it has neither a primary key nor a unique constraint, so a row cannot "
                  "be told apart from the others"};
}

void InterbaseCursor::edit() {
    requireOpen();
    if (m_editing) {
        throw data::tableError(data::kAlreadyEditing, m_schema.name, rowLines());
    }
    if (m_readOnly) {
        std::vector<std::string> lines = readOnlyLines();
        lines.insert(lines.begin(), data::kTableReadOnly);
        const std::vector<std::string> row = rowLines();
        lines.insert(lines.end(), row.begin(), row.end());
        throw data::EngineError(lines);
    }
    if (!hasRow()) {
        throw data::tableError(data::kNoCurrentRecord, m_schema.name);
    }
    const int lockTimeout = m_attachment->lockTimeoutSeconds();
    const RoundTripWatch::Guard bounded = m_attachment->watch(lockTimeout);
    try {
        if (m_group.isGrouped()) {
            // The group's transaction never waits: a row another user holds makes the group
            // commit first, so that its rows are not held through the wait below.
            if (!m_writeTransaction) {
                m_writeTransaction = Transaction(m_attachment->get(), writeTpb(0));
                m_group.begin();
                lockGroupRows();
            }
            if (takeGroupRow() || lockCurrentRow(m_writeTransaction, true)) {
                m_editing = true;
                return;
            }
            commitGroup();
        }
        Transaction transaction(m_attachment->get(), writeTpb(lockTimeout));
        lockCurrentRow(transaction, false);
        m_writeTransaction = std::move(transaction);
        m_group.begin();
        m_waitedForLock = true;
        m_editing = true;
    } catch (const Firebird::FbException& error) {
        dropGroup();
        std::vector<std::string> lines;
        if (isLockConflict(error.getStatus())) {
            lines = context(data::kRowHeld);
        }
        m_attachment->raise(error, lines);
    } catch (const data::EngineError&) {
        dropGroup();
        throw;
    }
}

InterbaseCursor::Query& InterbaseCursor::updateFor(const std::vector<std::size_t>& columns) {
    auto found = m_updates.find(columns);
    if (found != m_updates.end()) {
        return found->second;
    }
    std::string set;
    for (std::size_t column : columns) {
        set += (set.empty() ? "" : ", ") + quoteIdentifier(m_schema.columns[column].name) + " = ?";
    }
    Query query = prepare("UPDATE " + quoteIdentifier(m_schema.name) + " SET " + set + " WHERE " +
                          data::keyEquals(quotedNames(m_keyNames)) + " RETURNING " + m_selectList);
    return m_updates.emplace(columns, std::move(query)).first->second;
}

void InterbaseCursor::post(const std::vector<data::ColumnChange>& changes) {
    requireOpen();
    if (!m_editing) {
        throw data::tableError(data::kNotEditing, m_schema.name);
    }
    // The last change of a column wins; columns in table order.
    std::map<std::size_t, data::FieldValue> changed;
    for (const data::ColumnChange& change : changes) {
        if (change.column >= m_schema.columns.size() || m_isBlob[change.column]) {
            throw data::EngineError(std::vector<std::string>{
                change.column >= m_schema.columns.size()
                    ? "Column number " + std::to_string(change.column) + " is out of range."
                    : "Blob columns are not written by this driver.",
                "Table: " + m_schema.name});
        }
        changed[change.column] = change.value;
    }
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    failingWith(&InterbaseCursor::failPost, [&] {
        std::optional<Row> written;
        bool keyChanged = false;
        for (const auto& entry : changed) {
            keyChanged = keyChanged || std::find(m_schema.key.begin(), m_schema.key.end(),
                                                 entry.first) != m_schema.key.end();
        }
        if (!changed.empty() && m_group.isGrouped() && !keyChanged) {
            m_pendingRows.push_back({current().key, changed});
            written = current();
            for (const auto& [column, value] : changed) {
                written->values[column] = value;
            }
        } else if (!changed.empty()) {
            written = update(changed);
        }
        m_editing = false;
        m_group.rowPosted();
        if (!m_group.isGrouped() || m_waitedForLock || m_group.isDue()) {
            commitGroup();
        }
        if (written && written->key != current().key) {
            // The row moved in the key order: go on after its new place.
            m_page.assign(1, std::move(*written));
            m_pos = 0;
        } else if (written) {
            m_page[m_pos] = std::move(*written);
        }
    });
}

void InterbaseCursor::appendParameterTypes(Firebird::IMessageMetadata* base,
                                           const std::map<std::size_t, data::FieldValue>& changed,
                                           std::vector<FieldType>& types) const {
    for (const auto& [column, value] : changed) {
        const FieldType declared = fieldType(base, static_cast<unsigned>(types.size()));
        const bool text = declared.type == SQL_TEXT || declared.type == SQL_VARYING;
        const std::size_t length =
            std::max<std::size_t>({value ? value->size() : 0, m_schema.columns[column].size, 1});
        types.push_back(FieldType{SQL_VARYING, 0, static_cast<unsigned>(length), 0,
                                  text ? declared.charSet : 0});
    }
    for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
        types.push_back(m_firstPage.output->type(m_schema.columns.size() + k));
    }
}

InterbaseCursor::Row InterbaseCursor::update(
    const std::map<std::size_t, data::FieldValue>& changed) {
    std::vector<std::size_t> columns;
    for (const auto& entry : changed) {
        columns.push_back(entry.first);
    }
    Query& update = updateFor(columns);

    Status status;
    Ref<Firebird::IMessageMetadata> base(update.statement->get()->getInputMetadata(status.get()));
    std::vector<FieldType> types;
    appendParameterTypes(base.get(), changed, types);
    const std::size_t keyBase = types.size() - m_keyNames.size();
    Message input(retyped(base.get(), types));
    std::size_t param = 0;
    for (const auto& entry : changed) {
        input.setText(param++, entry.second);
    }
    bindKey(input, m_allKeyParams, keyBase, current());
    try {
        update.statement->get()->execute(status.get(), m_writeTransaction.get(), input.metadata(),
                                         input.data(), update.output->metadata(),
                                         update.output->data());
    } catch (const Firebird::FbException& error) {
        // The server refused this row (a constraint, a unique index, a trigger): say which.
        try {
            m_attachment->raise(error);
        } catch (const data::EngineError& refused) {
            std::string message = std::string(refused.what()) + "\nTable: " + m_schema.name;
            for (const std::string& line : rowLines()) {
                message += "\n" + line;
            }
            throw data::EngineError(message);
        }
    }
    if (update.output->isNull(m_schema.columns.size())) {
        throw data::tableError(data::kRowVanished, m_schema.name, rowLines());
    }
    return rowFrom(*update.output);
}

void InterbaseCursor::failPost() {
    if (m_group.isGrouped()) {
        dropGroup();
    } else if (!m_writeTransaction) {
        // The commit itself failed: the transaction is gone, and the edit with it.
        m_editing = false;
    }
}

void InterbaseCursor::cancel() {
    requireOpen();
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    m_editing = false;
    if (!m_group.isGrouped()) {
        m_writeTransaction.rollback();
        return;
    }
    // The rows posted before stay: the commit releases this row with nothing of it written.
    failingWith(&InterbaseCursor::dropGroup, [&] { commitGroup(); });
}

void InterbaseCursor::next() {
    requireOpen();
    if (m_editing) {
        throw data::tableError(data::kEditPending, m_schema.name, rowLines());
    }
    if (!hasRow()) {
        return;
    }
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    failingWith(&InterbaseCursor::dropGroup, [&] {
        if (m_writeTransaction && m_group.isDue()) {
            commitGroup();
        }
        if (m_keyNames.empty()) {
            if (m_scanCursor && m_scanCursor.fetch(m_scan.output->data())) {
                m_page[0] = rowFrom(*m_scan.output);
            } else {
                m_scanCursor.reset();
            }
            return;
        }
        if (m_pos + 1 < m_page.size()) {
            ++m_pos;
            return;
        }
        bindKey(*m_nextPageInput, m_nextPageParams, 0, current());
        std::vector<Row> page = fetchAll(m_nextPage, &*m_nextPageInput, m_readTransaction);
        if (!page.empty()) {
            m_page = std::move(page);
            m_pos = 0;
        }
    });
}

void InterbaseCursor::close() {
    if (!m_open) {
        return;
    }
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    m_open = false;
    m_editing = false;
    failingWith(&InterbaseCursor::dropGroup, [&] {
        // Rows posted in a group are committed; an edit of no group ends with nothing
        // written.
        if (m_group.isGrouped()) {
            commitGroup();
        } else {
            m_writeTransaction.rollback();
        }
        m_scanCursor.reset();
        m_page.clear();
        m_pos = 0;
        m_updates.clear();
        m_scan = {};
        m_firstPage = {};
        m_nextPage = {};
        m_lockRow = {};
        m_lockRows = {};
        m_blocks.clear();
        m_readTransaction.commit();
    });
}

}  // namespace interbase
