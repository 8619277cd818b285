#pragma once
// A table of an ODBC data source, walked in the order of its key by keyset pages.
//
// The cursor holds the current row (its key and values) and the rows read ahead of it. Reading
// runs in autocommit mode and holds no lock. next() takes the following buffered row, or reads
// the next page: the first rows whose key is greater than the current key. An edit opens a
// transaction with a bounded lock wait and re-reads the current row with a row lock; post updates
// the changed columns by key and commits; cancel rolls back. After a post that changed the key,
// the rows read ahead are dropped, so the next row is the one after the row's new place.
//
// With a commit group of more than one row (data/CommitGroup.h) the rows gather in one
// transaction. At its start the group locks and re-reads, in one statement, as many rows as it
// may hold from the current row on (Dialect::lockRowsFrom), passing by the rows another user
// holds, so that no statement of the group fails on one; an edit takes its row from those, or
// else re-reads it alone the same way (Dialect::lockRowUnlessHeld). Each post updates its row in
// the group's transaction, until the group is due and commits; where the system takes parameter
// arrays (Dialect::takesParameterArrays) the posts' UPDATEs wait in the cursor and go together,
// one array per set of changed columns, just before the commit (a post that changes the key goes
// at once). A row neither statement gives
// (held, or gone) makes the group commit, then the row is locked as above in a transaction of its
// own, committed at its post. Cancel commits the group (the edited row written nothing); any
// failure rolls the group back. A table destroyed without close() commits nothing more.
//
// A table without a usable key opens read-only and is read whole when it opens: no statement
// stays open while the table is (SQL Server allows one open result per connection).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/CommitGroup.h"
#include "platform/data/Driver.h"
#include "platform/data/odbc/Catalog.h"
#include "platform/data/odbc/OdbcSession.h"
#include "platform/data/odbc/OdbcText.h"
#include "platform/data/odbc/OdbcTransaction.h"

namespace odbc {

class OdbcTable final : public data::TableCursor {
  public:
    // Reads the first page. Raises EngineError when it cannot.
    OdbcTable(std::shared_ptr<OdbcSession> session, TableMeta meta);
    ~OdbcTable() override;

    const std::vector<data::ColumnInfo>& columns() const override { return m_columns; }
    bool isReadOnly() const override { return m_meta.key.empty(); }
    std::vector<std::string> readOnlyLines() const override;
    std::int64_t recordCount() override;
    bool hasRow() const override { return m_current.has_value(); }
    data::FieldValue value(std::size_t column) const override;
    void edit() override;
    void post(const std::vector<data::ColumnChange>& changes) override;
    void cancel() override;
    void next() override;
    void close() override;

  private:
    using Row = std::vector<data::FieldValue>;
    // A parameter value with the column whose type it is bound as.
    struct Parameter {
        std::size_t column;
        const data::FieldValue* value;
    };

    void requireOpen() const;
    void readPage(bool afterCurrent);
    void bind(Statement& statement, const std::vector<Parameter>& parameters);
    Row readRow(const Statement& statement) const;
    std::vector<Parameter> keyParameters(const Row& row) const;
    std::string keyDescription(const Row& row) const;
    // The current row's key for messages ("Key: ..."), none without a row.
    std::vector<std::string> rowLines() const;
    // Re-reads the current row with a lock in the open transaction: waiting (bounded) for a row
    // another user holds, or, when `unlessHeld`, giving false at once for a held or missing row.
    bool lockCurrentRow(bool unlessHeld);
    // Locks and re-reads the group's rows from the current row on (Dialect::lockRowsFrom).
    void lockGroupRows();
    // Stands on the current row as the group's locking read gave it; false when it did not.
    bool takeGroupRow();
    std::vector<data::FieldValue> keyOf(const Row& row) const;
    // Updates the columns `names` of the locked row (parameters: their values, then the key).
    void writeRow(const Identifiers& names, const std::vector<Parameter>& parameters);
    // Sends the UPDATEs of the group's posts that wait, one array per set of changed columns.
    void writePendingRows();
    // Updates `columns` of each row of `rows` by its key, the rows' parameter sets in one array.
    struct PendingRow;
    void writeRows(const std::vector<std::size_t>& columns,
                   const std::vector<const PendingRow*>& rows);
    // Commits the transaction's rows, if any; on failure they are rolled back with it.
    void commitGroup();
    // Rolls the transaction back and leaves the cursor browsing.
    void dropGroup() noexcept;
    // After a failed post: a group is dropped; an edit whose commit failed has ended.
    void failPost() noexcept;

    std::shared_ptr<OdbcSession> m_session;
    TableMeta m_meta;
    std::vector<data::ColumnInfo> m_columns;
    Identifiers m_columnNames;
    Identifiers m_keyNames;

    std::optional<Row> m_current;
    std::deque<Row> m_ahead;
    // Open while editing, and while a group holds posted rows.
    Transaction m_transaction;
    data::CommitGroup m_group;
    bool m_editing = false;
    // The transaction began with a wait for a held row: it commits at its post.
    bool m_waitedForLock = false;
    bool m_closed = false;

    // Prepared statements, made on first use, with the text each was prepared from.
    std::optional<Statement> m_pageStatement;
    std::string m_pageSql;
    std::optional<Statement> m_lockStatement;
    std::string m_lockSql;
    std::optional<std::string> m_lockUnlessHeldSql;  // none: the system has no such statement
    std::optional<std::string> m_lockRowsFromSql;    // with it
    std::optional<Statement> m_lockRowsStatement;
    std::string m_lockRowsSql;
    // The rows the group locked ahead of the cursor, by key, until an edit takes them.
    std::map<std::vector<data::FieldValue>, Row> m_groupRows;
    // A post of the group whose UPDATE waits: the row as posted, its key as locked, and which
    // columns changed.
    struct PendingRow {
        Row values;
        Row key;  // the key columns' values, in key order
        std::vector<std::size_t> columns;
    };
    std::vector<PendingRow> m_pendingRows;
    // The array UPDATEs, prepared on first use, by their text.
    std::map<std::string, Statement> m_arrayUpdates;
    std::optional<Statement> m_tryLockStatement;
    std::string m_tryLockSql;
    std::optional<Statement> m_updateStatement;
    std::string m_updateSql;
    std::vector<WideText> m_parameterText;  // the bound values, alive until the next bind
    std::vector<SQLLEN> m_parameterLengths;
};

}  // namespace odbc
