/*
 * Reads one Firebird table row by row and writes changed rows back by key. The constructor loads
 * the schema and then either opens a single scan (no key) or prepares keyset pages. Reads run in
 * m_readTransaction, and locks and updates in m_writeTransaction, although the statements for both
 * are prepared under the read transaction. A row's key travels as raw server bytes from rowFrom to
 * bindKey, so key parameters must have exactly the types of the key fields in m_firstPage's
 * output. Keyed statements can be built only once that one is prepared.
 */
#include "platform/data/interbase/InterbaseCursor.h"

#include "platform/data/Errors.h"
#include "platform/data/KeysetPaging.h"
#include "platform/data/interbase/InterbaseTexts.h"
#include "platform/data/interbase/Query.h"
#include "platform/data/interbase/Sql.h"

#include <algorithm>

namespace interbase {

// Converts only FbException. Whatever else `work` throws, such as the count failure in writeBlock,
// passes through unchanged.
template <typename Work>
void InterbaseCursor::onServer(Work work) {
    try {
        work();
    } catch (const Firebird::FbException& error) {
        m_attachment->raise(error);
    }
}

// m_attachment is declared before m_readTransaction, so it is already set when the transaction
// starts from it. Firebird errors leave this constructor unconverted; openTable in the driver
// catches them.
InterbaseCursor::InterbaseCursor(std::shared_ptr<Attachment> attachment,
                                 const std::string& tableName)
    : m_attachment(std::move(attachment)), m_readTransaction(m_attachment->get(), readOnlyTpb()) {
    m_schema = loadSchema(m_attachment->get(), m_readTransaction.get(), tableName);
    std::vector<std::string> names;
    for (const data::ColumnInfo& column : m_schema.columns) {
        names.push_back(column.name);
    }
    // m_schema.key holds indexes into m_schema.columns. An empty m_keyNames later serves as the
    // test for a table without a key.
    for (std::size_t k : m_schema.key) {
        m_keyNames.push_back(m_schema.columns[k].name);
    }
    m_readOnly =
        m_schema.key.empty() || m_attachment->isReadOnly() || m_attachment->openedReadOnly();
    m_sql.emplace(m_schema.name, names, m_keyNames);
    // Must come last: openScan and prepareWalk use m_sql and m_keyNames, and prepareWalk also
    // reads m_readOnly to decide whether to prepare the group lock.
    startWalk(m_schema.key, m_attachment->commitGroupRows(),
              m_schema.key.empty() ? openScan() : prepareWalk());
}

// Gives at most one row and leaves m_scanCursor open; rowsAfter continues from there, one row per
// call.
std::vector<InterbaseCursor::Row> InterbaseCursor::openScan() {
    m_scan = prepare(m_sql->selectAll());
    Status status;
    m_scanCursor = Cursor(m_scan.statement->get()->openCursor(
        status.get(), m_readTransaction.get(), nullptr, nullptr, m_scan.output->metadata(), 0));
    std::vector<Row> first;
    if (m_scanCursor.fetch(m_scan.output->data())) {
        first.push_back(rowFrom(*m_scan.output));
    }
    return first;
}

std::vector<InterbaseCursor::Row> InterbaseCursor::prepareWalk() {
    // The first page has to be prepared before any keyInput call, which takes the key types from
    // its output.
    m_firstPage = prepare(m_sql->firstPage(kPageRows));
    m_nextPage = prepare(m_sql->pageAfter(kPageRows));
    m_nextPageParams = data::keyAfterParameters(m_keyNames.size());
    m_lockRow = prepare(m_sql->lockRow());
    for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
        m_allKeyParams.push_back(k);
    }
    // The key inputs are built once and reused: later calls only overwrite their values through
    // bindKey.
    m_nextPageInput.emplace(keyInput(m_nextPage, m_nextPageParams));
    m_lockRowInput.emplace(keyInput(m_lockRow, m_allKeyParams));
    const int groupRows = m_attachment->commitGroupRows();
    // Groups of one row and read-only tables never lock ahead, so m_lockRows and its input stay
    // empty for them.
    if (groupRows > 1 && !m_readOnly) {
        m_lockRows = prepare(m_sql->lockRowsFrom(static_cast<std::size_t>(groupRows)));
        m_lockRowsInput.emplace(keyInput(m_lockRows, m_nextPageParams));
    }
    return fetchAll(m_firstPage, nullptr, m_readTransaction);
}

// For statements that return table rows: the schema's columns first, then the key columns, which
// is the layout rowFrom reads. m_keyNames must be filled before the call, as its size tells
// coercedOutput how many key fields there are.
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
        // A blob is not read; its place holds an empty value so that the indexes still match the
        // schema. readValue refuses such a column, so the gap is not shown as a null.
        row.values.push_back(m_schema.isBlob[i] ? std::nullopt : output.text(i));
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
        // Key fields follow the columns: with 5 columns, key column 1 is field 6 of the first
        // page's output.
        types.push_back(m_firstPage.output->type(columns + k));
    }
    Status status;
    Ref<Firebird::IMessageMetadata> base(query.statement->get()->getInputMetadata(status.get()));
    return Message(retyped(base.get(), types));
}

// Parameter firstParam + i takes key[keyParams[i]], so one key column can fill several parameters.
// With keyParams {0, 0, 1} and firstParam 0, parameters 0 and 1 take key[0] and parameter 2 takes
// key[1]. The bytes are set raw, so the message must already have the key's own types.
void InterbaseCursor::bindKey(Message& input, const std::vector<std::size_t>& keyParams,
                              std::size_t firstParam, const std::vector<std::string>& key) const {
    for (std::size_t i = 0; i < keyParams.size(); ++i) {
        input.setRaw(firstParam + i, key[keyParams[i]]);
    }
}

// Reads the result to its end, so the statement itself must limit the rows. `input` is null for a
// statement without parameters. FbException is left to the caller, because lockRowsFrom must tell
// a lock conflict from other errors.
std::vector<InterbaseCursor::Row> InterbaseCursor::fetchAll(Query& query, Message* input,
                                                            const Transaction& transaction) {
    Status status;
    Cursor cursor(query.statement->get()->openCursor(
        status.get(), transaction.get(), input ? input->metadata() : nullptr,
        input ? input->data() : nullptr, query.output->metadata(), 0));
    std::vector<Row> rows;
    while (cursor.fetch(query.output->data())) {
        // Each fetch overwrites the same output buffer, so the row is taken out before the next
        // one.
        rows.push_back(rowFrom(*query.output));
    }
    return rows;
}

void InterbaseCursor::bounded(bool waitsForLock, const std::function<void()>& call) {
    // The guard needs a name: an unnamed temporary would be destroyed before `call` ran.
    const RoundTripWatch::Guard guard =
        m_attachment->watch(waitsForLock ? m_attachment->lockTimeoutSeconds() : 0);
    call();
}

std::vector<std::string> InterbaseCursor::rowLines() const {
    if (m_keyNames.empty()) {
        return {};
    }
    std::vector<data::KeyPart> key;
    for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
        const std::size_t column = m_schema.key[k];
        key.push_back({m_keyNames[k], data::shownServerValue(m_schema.columns[column].isText,
                                                             currentRow().values[column])});
    }
    return {data::keyLine(key)};
}

// Leaves out openedReadOnly, which m_readOnly includes: a keyed table in a writable database,
// opened read-only on request, is read-only here but not for writers.
bool InterbaseCursor::readOnlyForWriters() const {
    return m_schema.key.empty() || m_attachment->isReadOnly();
}

std::vector<std::string> InterbaseCursor::readOnlyReason() const {
    // Opened read-only on request: the request is the reason, unless a writer would find the
    // table read-only too.
    if (m_attachment->openedReadOnly() && !readOnlyForWriters()) {
        return {data::kOpenedReadOnlyReason};
    }
    // Checked before the missing key, so a keyless table in a read-only database reports the
    // database. The last return assumes the cursor is read-only, which leaves the missing key as
    // the only reason.
    if (m_attachment->isReadOnly()) {
        return {data::reasonLine(texts::kDatabaseReadOnly)};
    }
    return {data::reasonLine(texts::kNoKeyReason), data::kCreateAKey};
}

std::int64_t InterbaseCursor::countRows() {
    const RoundTripWatch::Guard bounded = m_attachment->watch();
    try {
        const std::vector<TextRow> rows =
            queryText(m_attachment->get(), m_readTransaction.get(), m_sql->countRows());
        // The count arrives as text. An empty result or a null would throw a standard exception,
        // which the handler below does not convert.
        return std::stoll(rows.at(0).at(0).value());
    } catch (const Firebird::FbException& error) {
        m_attachment->raise(error);
    }
}

data::FieldValue InterbaseCursor::readValue(std::size_t column) const {
    if (m_schema.isBlob[column]) {
        throw tableFailure(texts::kBlobsNotRead,
                           {texts::columnLine(m_schema.columns[column].name)});
    }
    return currentRow().values[column];
}

// An empty result means the end. With a key, the position is `row.key` alone, so the walk can
// continue from a key just written by a post. Without one, `row` is ignored and the open scan
// cursor holds the position.
std::vector<InterbaseCursor::Row> InterbaseCursor::rowsAfter(const Row& row) {
    std::vector<Row> rows;
    onServer([&] {
        if (m_keyNames.empty()) {
            if (m_scanCursor && m_scanCursor.fetch(m_scan.output->data())) {
                rows.push_back(rowFrom(*m_scan.output));
            } else {
                // Closing at the end makes a repeated call return nothing instead of fetching from
                // a finished cursor.
                m_scanCursor.reset();
            }
            return;
        }
        bindKey(*m_nextPageInput, m_nextPageParams, 0, row.key);
        rows = fetchAll(m_nextPage, &*m_nextPageInput, m_readTransaction);
    });
    return rows;
}

// The wait is fixed here for the whole transaction: Wait uses the attachment's lock timeout,
// otherwise it is 0. The `whenHeld` given to lockRow only decides how a conflict is reported.
void InterbaseCursor::beginTransaction(data::WhenHeld whenHeld) {
    onServer([&] {
        m_writeTransaction = Transaction(
            m_attachment->get(),
            writeTpb(whenHeld == data::WhenHeld::Wait ? m_attachment->lockTimeoutSeconds() : 0));
    });
}

// On success `row` is replaced by the values and key just read under the lock. On false it is
// unchanged. Closing the cursor does not release the lock; that lasts until the write transaction
// ends.
bool InterbaseCursor::lockRow(Row& row, data::WhenHeld whenHeld) {
    bindKey(*m_lockRowInput, m_allKeyParams, 0, row.key);
    try {
        Status status;
        Cursor cursor(m_lockRow.statement->get()->openCursor(
            status.get(), m_writeTransaction.get(), m_lockRowInput->metadata(),
            m_lockRowInput->data(), m_lockRow.output->metadata(), 0));
        if (!cursor.fetch(m_lockRow.output->data())) {
            throw rowFailure(data::kRowVanished);
        }
        row = rowFrom(*m_lockRow.output);
    } catch (const Firebird::FbException& error) {
        // A conflict is an ordinary answer under PassBy and an error otherwise, when the message
        // also says that the row is held. Other server errors are raised without extra lines.
        const bool held = isLockConflict(error.getStatus());
        if (held && whenHeld == data::WhenHeld::PassBy) {
            return false;
        }
        m_attachment->raise(error,
                            held ? rowFailureLines(data::kRowHeld) : std::vector<std::string>{});
    }
    return true;
}

// Needs m_lockRowsInput, which prepareWalk fills only for a writable table with groups of more
// than one row. An empty result can mean a held row as well as no rows.
std::vector<InterbaseCursor::Row> InterbaseCursor::lockRowsFrom(const Row& row) {
    bindKey(*m_lockRowsInput, m_nextPageParams, 0, row.key);
    try {
        return fetchAll(m_lockRows, &*m_lockRowsInput, m_writeTransaction);
    } catch (const Firebird::FbException& error) {
        if (!isLockConflict(error.getStatus())) {
            m_attachment->raise(error);
        }
        // Which rows the failed statement had locked is not known: each is locked alone.
        return {};
    }
}

void InterbaseCursor::addRefusals(const std::vector<data::ColumnChange>& changes,
                                  data::PostCheck& check) const {
    for (const data::ColumnChange& change : changes) {
        if (m_schema.isBlob[change.column]) {
            check.reasons.push_back(
                {{texts::kBlobsNotWritten, data::fieldLine(m_schema.columns[change.column].name)},
                 ""});
        }
    }
}

// 120 rows go as blocks of 50, 50 and 20. If a later block fails, the earlier ones are still
// uncommitted in the write transaction.
void InterbaseCursor::updateRows(const std::vector<std::size_t>& columns,
                                 const std::vector<const data::PendingUpdate*>& rows) {
    onServer([&] {
        for (std::size_t first = 0; first < rows.size(); first += kBlockRows) {
            const std::size_t end = std::min(rows.size(), first + kBlockRows);
            writeBlock(columns, std::vector<const data::PendingUpdate*>(rows.begin() + first,
                                                                        rows.begin() + end));
        }
    });
}

// The SQL depends on both the columns and the row count, so both form the cache key: blocks of 50
// and 20 rows are two statements. The returned reference stays valid as the map grows.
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
        // prepare() does not fit here, since a block returns a count and not a table row.
        block.output = std::make_unique<Message>(coercedOutput(block.statement->get()));
        found = m_blocks.emplace(shape, std::move(block)).first;
    }
    return found->second;
}

// Each row's `changed` must hold exactly `columns`, in that order, because the parameters are
// filled by position: row by row, changed values and then key. With two changed columns and one
// key column, row 0 takes parameters 0 to 2 and row 1 takes 3 to 5.
void InterbaseCursor::writeBlock(const std::vector<std::size_t>& columns,
                                 const std::vector<const data::PendingUpdate*>& rows) {
    Query& block = blockFor(columns, rows.size());
    Status status;
    Ref<Firebird::IMessageMetadata> base(block.statement->get()->getInputMetadata(status.get()));
    std::vector<FieldType> types;
    for (const data::PendingUpdate* row : rows) {
        appendParameterTypes(base.get(), row->changed, types);
    }
    Message input(retyped(base.get(), types));
    std::size_t param = 0;
    for (const data::PendingUpdate* row : rows) {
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
    // An UPDATE that matches no row is no error to the server, so the count is what reveals a
    // vanished row.
    if (changed != rows.size()) {
        throw tableFailure(texts::kCannotWriteRecords,
                           {data::updatesChangedRowsLine(changed, rows.size())});
    }
}

void InterbaseCursor::commitTransaction() {
    onServer([&] { m_writeTransaction.commit(); });
}

// Keeps one statement per list of changed columns; {1} and {1, 3} are separate entries. Going
// through prepare() gives the returned row the layout rowFrom expects.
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

void InterbaseCursor::appendParameterTypes(Firebird::IMessageMetadata* base,
                                           const data::ChangedColumns& changed,
                                           std::vector<FieldType>& types) const {
    for (const auto& [column, value] : changed) {
        // The number of types so far is also the index of the next parameter, which lets
        // writeBlock call this row after row on one list.
        const FieldType declared = fieldType(base, static_cast<unsigned>(types.size()));
        const bool text = declared.type == SQL_TEXT || declared.type == SQL_VARYING;
        // Takes the longest of the value, the column and 1. A 14-byte value for a column of size
        // 10 gets length 14, so the message does not cut it; a null still gets a length above
        // zero.
        const std::size_t length =
            std::max<std::size_t>({value ? value->size() : 0, m_schema.columns[column].size, 1});
        types.push_back(FieldType{SQL_VARYING, 0, static_cast<unsigned>(length), 0,
                                  text ? declared.charSet : 0});
    }
    for (std::size_t k = 0; k < m_keyNames.size(); ++k) {
        types.push_back(m_firstPage.output->type(m_schema.columns.size() + k));
    }
}

// `row.key` is the key before the change, so an update of a key column still finds its row, and
// the returned row carries the new key.
InterbaseCursor::Row InterbaseCursor::updateRow(const Row& row,
                                                const data::ChangedColumns& changed) {
    std::vector<std::size_t> columns;
    for (const auto& entry : changed) {
        columns.push_back(entry.first);
    }
    Query& update = updateFor(columns);

    Status status;
    Ref<Firebird::IMessageMetadata> base(update.statement->get()->getInputMetadata(status.get()));
    std::vector<FieldType> types;
    appendParameterTypes(base.get(), changed, types);
    // The key types were appended last: 3 changed columns and 2 key columns make 5 parameters,
    // with the key starting at 3.
    const std::size_t keyBase = types.size() - m_keyNames.size();
    Message input(retyped(base.get(), types));
    std::size_t param = 0;
    for (const auto& entry : changed) {
        input.setText(param++, entry.second);
    }
    bindKey(input, m_allKeyParams, keyBase, row.key);
    try {
        update.statement->get()->execute(status.get(), m_writeTransaction.get(), input.metadata(),
                                         input.data(), update.output->metadata(),
                                         update.output->data());
    } catch (const Firebird::FbException& error) {
        // The server refused this row (a constraint, a unique index, a trigger): say which.
        try {
            m_attachment->raise(error);
        } catch (const data::EngineError& refused) {
            throw rowFailure(refused.what());
        }
    }
    // This is the first key field. A null there is taken to mean that the UPDATE matched no row.
    if (update.output->isNull(m_schema.columns.size())) {
        throw rowFailure(data::kRowVanished);
    }
    return rowFrom(*update.output);
}

// The scan cursor is closed before m_scan, the statement it was opened from, is freed.
void InterbaseCursor::releaseStatements() noexcept {
    m_scanCursor.reset();
    m_updates.clear();
    m_scan = {};
    m_firstPage = {};
    m_nextPage = {};
    m_lockRow = {};
    m_lockRows = {};
    m_blocks.clear();
}

// Unlike a rollback, which never throws, a failed commit is raised to the caller.
void InterbaseCursor::endReading() {
    onServer([&] { m_readTransaction.commit(); });
}

}  // namespace interbase
