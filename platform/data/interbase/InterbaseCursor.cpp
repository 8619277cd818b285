#include "platform/data/interbase/InterbaseCursor.h"

#include "platform/data/Errors.h"
#include "platform/data/KeysetPaging.h"
#include "platform/data/interbase/InterbaseTexts.h"
#include "platform/data/interbase/Query.h"
#include "platform/data/interbase/Sql.h"

#include <algorithm>

namespace interbase {

template <typename Work>
void InterbaseCursor::onServer(Work work) {
    try {
        work();
    } catch (const Firebird::FbException& error) {
        m_attachment->raise(error);
    }
}

InterbaseCursor::InterbaseCursor(std::shared_ptr<Attachment> attachment,
                                 const std::string& tableName)
    : m_attachment(std::move(attachment)),
      m_readTransaction(m_attachment->get(), readOnlyTpb()),
      m_protocol(*this, m_attachment->commitGroupRows()) {
    m_schema = loadSchema(m_attachment->get(), m_readTransaction.get(), tableName);
    std::vector<std::string> names;
    for (const data::ColumnInfo& column : m_schema.columns) {
        names.push_back(column.name);
        m_isBlob.push_back(column.typeName == "Memo" || column.typeName == "Blob");
    }
    for (std::size_t k : m_schema.key) {
        m_keyNames.push_back(m_schema.columns[k].name);
    }
    m_readOnly =
        m_schema.key.empty() || m_attachment->isReadOnly() || m_attachment->openedReadOnly();
    m_sql.emplace(m_schema.name, names, m_keyNames);
    m_open = true;
    if (m_schema.key.empty()) {
        openScan();
    } else {
        prepareWalk();
    }
}

void InterbaseCursor::openScan() {
    m_scan = prepare(m_sql->selectAll());
    Status status;
    m_scanCursor = Cursor(m_scan.statement->get()->openCursor(
        status.get(), m_readTransaction.get(), nullptr, nullptr, m_scan.output->metadata(), 0));
    if (m_scanCursor.fetch(m_scan.output->data())) {
        m_page.push_back(rowFrom(*m_scan.output));
    }
}

void InterbaseCursor::prepareWalk() {
    m_firstPage = prepare(m_sql->firstPage(kPageRows));
    m_nextPage = prepare(m_sql->pageAfter(kPageRows));
    m_nextPageParams = data::keyAfterParameters(m_keyNames.size());
    m_lockRow = prepare(m_sql->lockRow());
    for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
        m_allKeyParams.push_back(k);
    }
    m_nextPageInput.emplace(keyInput(m_nextPage, m_nextPageParams));
    m_lockRowInput.emplace(keyInput(m_lockRow, m_allKeyParams));
    if (m_protocol.isGrouped() && !m_readOnly) {
        m_lockRows = prepare(m_sql->lockRowsFrom(static_cast<std::size_t>(m_protocol.groupRows())));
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
        input.setRaw(firstParam + i, row.key[keyParams[i]]);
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
        std::vector<data::KeyPart> key;
        for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
            const std::size_t column = m_schema.key[k];
            key.push_back({m_keyNames[k], data::shownServerValue(m_schema.columns[column].isText,
                                                                 current().values[column])});
        }
        lines.push_back(data::keyLine(key));
    }
    return lines;
}

std::vector<std::string> InterbaseCursor::context(const std::string& first) const {
    std::vector<std::string> lines{first, data::tableLine(m_schema.name)};
    const std::vector<std::string> row = rowLines();
    lines.insert(lines.end(), row.begin(), row.end());
    return lines;
}

std::int64_t InterbaseCursor::recordCount() {
    requireOpen();
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    try {
        const std::vector<TextRow> rows =
            queryText(m_attachment->get(), m_readTransaction.get(), m_sql->countRows());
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
        throw data::columnOutOfRange(column, m_schema.name);
    }
    if (m_isBlob[column]) {
        throw data::EngineError(
            std::vector<std::string>{texts::kBlobsNotRead, data::tableLine(m_schema.name),
                                     texts::columnLine(m_schema.columns[column].name)});
    }
    return current().values[column];
}

void InterbaseCursor::beginTransaction(data::WhenHeld whenHeld) {
    onServer([&] {
        m_writeTransaction = Transaction(
            m_attachment->get(),
            writeTpb(whenHeld == data::WhenHeld::Wait ? m_attachment->lockTimeoutSeconds() : 0));
    });
}

bool InterbaseCursor::lockCurrentRow(data::WhenHeld whenHeld) {
    bindKey(*m_lockRowInput, m_allKeyParams, 0, current());
    try {
        Status status;
        Cursor cursor(m_lockRow.statement->get()->openCursor(
            status.get(), m_writeTransaction.get(), m_lockRowInput->metadata(),
            m_lockRowInput->data(), m_lockRow.output->metadata(), 0));
        if (!cursor.fetch(m_lockRow.output->data())) {
            throw data::tableError(data::kRowVanished, m_schema.name, rowLines());
        }
        m_page[m_pos] = rowFrom(*m_lockRow.output);
    } catch (const Firebird::FbException& error) {
        const bool held = isLockConflict(error.getStatus());
        if (held && whenHeld == data::WhenHeld::PassBy) {
            return false;
        }
        m_attachment->raise(error, held ? context(data::kRowHeld) : std::vector<std::string>{});
    }
    return true;
}

void InterbaseCursor::lockRowsAhead() {
    bindKey(*m_lockRowsInput, m_nextPageParams, 0, current());
    try {
        for (Row& row : fetchAll(m_lockRows, &*m_lockRowsInput, m_writeTransaction)) {
            std::vector<std::string> key = row.key;
            m_groupRows.add(std::move(key), std::move(row));
        }
    } catch (const Firebird::FbException& error) {
        if (!isLockConflict(error.getStatus())) {
            m_attachment->raise(error);
        }
        // Which rows the failed statement had locked is not known: each is locked alone.
        m_groupRows.clear();
    }
}

bool InterbaseCursor::takeLockedRow() {
    return m_groupRows.take(current().key, m_page[m_pos]);
}

void InterbaseCursor::writeBatch() {
    std::map<std::vector<std::size_t>, std::vector<const PendingRow*>> byColumns;
    for (const PendingRow& row : m_pendingRows) {
        std::vector<std::size_t> columns;
        for (const auto& entry : row.changed) {
            columns.push_back(entry.first);
        }
        byColumns[columns].push_back(&row);
    }
    onServer([&] {
        for (const auto& [columns, rows] : byColumns) {
            for (std::size_t first = 0; first < rows.size(); first += kBlockRows) {
                const std::size_t end = std::min(rows.size(), first + kBlockRows);
                writeBlock(columns, std::vector<const PendingRow*>(rows.begin() + first,
                                                                   rows.begin() + end));
            }
        }
    });
    m_pendingRows.clear();
}

InterbaseCursor::Query& InterbaseCursor::blockFor(const std::vector<std::size_t>& columns,
                                                  std::size_t rows) {
    const auto shape = std::make_pair(columns, rows);
    auto found = m_blocks.find(shape);
    if (found == m_blocks.end()) {
        std::vector<std::string> names;
        for (std::size_t column : columns) {
            names.push_back(m_schema.columns[column].name);
        }
        Query block;
        block.statement = std::make_unique<Statement>(m_attachment->get(), m_readTransaction.get(),
                                                      m_sql->updateBlock(names, rows));
        block.output = std::make_unique<Message>(coercedOutput(block.statement->get()));
        found = m_blocks.emplace(shape, std::move(block)).first;
    }
    return found->second;
}

void InterbaseCursor::writeBlock(const std::vector<std::size_t>& columns,
                                 const std::vector<const PendingRow*>& rows) {
    Query& block = blockFor(columns, rows.size());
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
            input.setRaw(param++, key);
        }
    }
    // A block that returns its count is read as a cursor of one row.
    Cursor cursor(block.statement->get()->openCursor(status.get(), m_writeTransaction.get(),
                                                     input.metadata(), input.data(),
                                                     block.output->metadata(), 0));
    const bool counted = cursor.fetch(block.output->data());
    cursor.reset();
    const std::size_t changed =
        counted ? static_cast<std::size_t>(std::stoull(block.output->text(0).value_or("0"))) : 0;
    if (changed != rows.size()) {
        throw data::tableError(texts::kCannotWriteRecords, m_schema.name,
                               {data::updatesChangedRowsLine(changed, rows.size())});
    }
}

void InterbaseCursor::commit() {
    m_groupRows.clear();
    if (m_writeTransaction) {
        onServer([&] { m_writeTransaction.commit(); });
    }
}

void InterbaseCursor::rollBackQuietly() noexcept {
    m_pendingRows.clear();
    m_groupRows.clear();
    m_writeTransaction.rollback();
}

bool InterbaseCursor::readOnlyForWriters() const {
    return m_schema.key.empty() || m_attachment->isReadOnly();
}

std::vector<std::string> InterbaseCursor::readOnlyLines() const {
    // Opened read-only on request: the request is the reason, unless a writer would find the
    // table read-only too.
    if (m_attachment->openedReadOnly() && !readOnlyForWriters()) {
        return {data::tableLine(m_schema.name), data::kOpenedReadOnlyReason};
    }
    if (m_attachment->isReadOnly()) {
        return {data::tableLine(m_schema.name), data::reasonLine(texts::kDatabaseReadOnly)};
    }
    return {data::tableLine(m_schema.name), data::reasonLine(texts::kNoKeyReason),
            data::kCreateAKey};
}

void InterbaseCursor::edit() {
    requireOpen();
    if (m_protocol.isEditing()) {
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
    const RoundTripWatch::Guard bounded = m_attachment->watch(m_attachment->lockTimeoutSeconds());
    m_protocol.edit();
}

InterbaseCursor::Query& InterbaseCursor::updateFor(const std::vector<std::size_t>& columns) {
    auto found = m_updates.find(columns);
    if (found != m_updates.end()) {
        return found->second;
    }
    std::vector<std::string> names;
    for (std::size_t column : columns) {
        names.push_back(m_schema.columns[column].name);
    }
    Query query = prepare(m_sql->updateReturning(names));
    return m_updates.emplace(columns, std::move(query)).first->second;
}

data::PostCheck InterbaseCursor::checkPost(const std::vector<data::ColumnChange>& changes) const {
    requireOpen();
    const std::vector<std::string> row = rowLines();
    data::PostCheck check = data::checkColumnSizes(m_schema.columns, changes, m_schema.name, row);
    for (const data::ColumnChange& change : changes) {
        if (m_isBlob[change.column]) {
            check.reasons.push_back(
                {{texts::kBlobsNotWritten, data::fieldLine(m_schema.columns[change.column].name)},
                 ""});
        }
    }
    if (!check.accepted() && check.where.empty()) {
        check.where = {data::tableLine(m_schema.name)};
        check.where.insert(check.where.end(), row.begin(), row.end());
    }
    return check;
}

void InterbaseCursor::post(const std::vector<data::ColumnChange>& changes) {
    requireOpen();
    if (!m_protocol.isEditing()) {
        throw data::tableError(data::kNotEditing, m_schema.name);
    }
    data::requireAccepted(checkPost(changes));
    const data::ChangedColumns changed = data::byColumn(changes);
    bool keyChanged = false;
    for (const auto& entry : changed) {
        keyChanged = keyChanged || std::find(m_schema.key.begin(), m_schema.key.end(),
                                             entry.first) != m_schema.key.end();
    }
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    std::optional<Row> written;
    m_protocol.post(keyChanged, [&] {
        if (!changed.empty() && m_protocol.batches(keyChanged)) {
            m_pendingRows.push_back({current().key, changed});
            written = current();
            for (const auto& [column, value] : changed) {
                written->values[column] = value;
            }
        } else if (!changed.empty()) {
            onServer([&] { written = update(changed); });
        }
    });
    if (written && written->key != current().key) {
        // The row moved in the key order: go on after its new place.
        m_page.assign(1, std::move(*written));
        m_pos = 0;
    } else if (written) {
        m_page[m_pos] = std::move(*written);
    }
}

void InterbaseCursor::appendParameterTypes(Firebird::IMessageMetadata* base,
                                           const data::ChangedColumns& changed,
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

InterbaseCursor::Row InterbaseCursor::update(const data::ChangedColumns& changed) {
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

void InterbaseCursor::cancel() {
    requireOpen();
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    m_protocol.cancel();
}

void InterbaseCursor::next() {
    requireOpen();
    if (m_protocol.isEditing()) {
        throw data::tableError(data::kEditPending, m_schema.name, rowLines());
    }
    if (!hasRow()) {
        return;
    }
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    m_protocol.next([&] {
        onServer([&] {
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
    });
}

void InterbaseCursor::close() {
    if (!m_open) {
        return;
    }
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    m_open = false;
    m_protocol.close();
    m_protocol.run([&] {
        onServer([&] {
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
    });
}

}  // namespace interbase
