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
// Commit groups follow data/CommitGroupProtocol.h (the rule: Driver.h, "Commit groups"). What is
// ODBC's own: the group's rows ahead are locked in one statement (Dialect::lockRowsFrom) that
// passes by the rows another user holds, and a row alone the same way
// (Dialect::lockRowUnlessHeld), so that no statement of the group fails on a held row; a system
// without those statements runs without groups. Where the system takes parameter arrays
// (Dialect::takesParameterArrays) the posts' UPDATEs wait and go together as one ArrayUpdate per
// set of changed columns; elsewhere each post's UPDATE goes at once.
//
// A table without a usable key opens read-only and is read whole when it opens: no statement
// stays open while the table is (SQL Server allows one open result per connection). A table of
// a data source opened read-only (data::OpenMode) is walked by its key all the same, and only
// read.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/ColumnChanges.h"
#include "platform/data/CommitGroupProtocol.h"
#include "platform/data/Driver.h"
#include "platform/data/odbc/ArrayUpdate.h"
#include "platform/data/odbc/Catalog.h"
#include "platform/data/odbc/OdbcSession.h"
#include "platform/data/odbc/OdbcText.h"
#include "platform/data/odbc/OdbcTransaction.h"

namespace odbc {

class OdbcTable final : public data::TableCursor, private data::GroupStore {
  public:
    // Reads the first page. Raises EngineError when it cannot.
    OdbcTable(std::shared_ptr<OdbcSession> session, TableMeta meta);
    ~OdbcTable() override;

    const std::vector<data::ColumnInfo>& columns() const override { return m_columns; }
    bool isReadOnly() const override { return m_meta.key.empty() || m_session->readOnly; }
    std::vector<std::string> readOnlyLines() const override;
    bool readOnlyForWriters() const override { return m_meta.key.empty(); }
    data::PostCheck checkPost(const std::vector<data::ColumnChange>& changes) const override;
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
    // Which rows a page reads.
    enum class Page { First, AfterCurrent };

    void requireOpen() const;
    void readPage(Page page);
    void bind(Statement& statement, const std::vector<Parameter>& parameters);
    Row readRow(const Statement& statement) const;
    std::vector<Parameter> keyParameters(const Row& row) const;
    std::string keyLine(const Row& row) const;
    // The current row's key for messages ("Chave: ..."), none without a row.
    std::vector<std::string> rowLines() const;
    std::vector<data::FieldValue> keyOf(const Row& row) const;
    // Updates the columns `names` of the locked row (parameters: their values, then the key).
    void writeRow(const Identifiers& names, const std::vector<Parameter>& parameters);
    // Updates `columns` of each row of `rows` by its key, the rows' parameter sets in one array.
    struct PendingRow;
    void writeRows(const std::vector<std::size_t>& columns,
                   const std::vector<const PendingRow*>& rows);
    // The array UPDATE of `columns`, prepared on first use.
    ArrayUpdate& arrayUpdateFor(const std::vector<std::size_t>& columns);

    // Drops the prepared statements and the rows read (the table closes).
    void releaseStatements() noexcept;

    // data::GroupStore
    bool inTransaction() const override { return static_cast<bool>(m_transaction); }
    // The lock wait is the session's: both kinds begin alike.
    void beginTransaction(data::WhenHeld whenHeld) override;
    void lockRowsAhead() override;
    bool takeLockedRow() override;
    // With WhenHeld::PassBy a row that is gone gives false as well.
    bool lockCurrentRow(data::WhenHeld whenHeld) override;
    void writeBatch() override;
    void commit() override;
    void rollBack() override { m_transaction.rollback(); }
    void rollBackQuietly() noexcept override;

    std::shared_ptr<OdbcSession> m_session;
    TableMeta m_meta;
    std::vector<data::ColumnInfo> m_columns;
    Identifiers m_columnNames;
    Identifiers m_keyNames;

    std::optional<Row> m_current;
    std::deque<Row> m_ahead;
    // Open while editing, and while a group holds posted rows.
    Transaction m_transaction;
    std::optional<data::CommitGroupProtocol> m_protocol;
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
    data::RowsLockedAhead<std::vector<data::FieldValue>, Row> m_groupRows;
    // A post of the group whose UPDATE waits: the row as posted, its key as locked, and which
    // columns changed.
    struct PendingRow {
        Row values;
        Row key;  // the key columns' values, in key order
        std::vector<std::size_t> columns;
    };
    std::vector<PendingRow> m_pendingRows;
    // The array UPDATEs, prepared on first use, by their changed columns.
    std::map<std::vector<std::size_t>, ArrayUpdate> m_arrayUpdates;
    std::optional<Statement> m_tryLockStatement;
    std::string m_tryLockSql;
    std::optional<Statement> m_updateStatement;
    std::string m_updateSql;
    std::vector<WideText> m_parameterText;  // the bound values, alive until the next bind
    std::vector<SQLLEN> m_parameterLengths;
};

}  // namespace odbc
