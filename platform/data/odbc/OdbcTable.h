#pragma once
// A table of an ODBC data source, walked in the order of its key by keyset pages.
//
// The walk (the page of rows read ahead, the re-seek after a post that changed the key), the
// rules of the calls and the commit groups are data::KeysetCursor's (KeysetCursor.h,
// CommitGroupProtocol.h; the rule: Driver.h, "Commit groups"). Reading runs in autocommit mode
// and holds no lock; a page is the first rows whose key is greater than the current key. An edit
// opens a transaction with a bounded lock wait and re-reads the current row with a row lock; post
// updates the changed columns by key and commits; cancel rolls back. The walk keeps a row's key
// as the text of its values (a key column is never null). What is ODBC's own in a group: the
// group's rows ahead are locked in one statement (Dialect::lockRowsFrom) that passes by the rows
// another user holds, and a row alone the same way (Dialect::lockRowUnlessHeld), so that no
// statement of the group fails on a held row; a system without those statements runs without
// groups. Where the system takes parameter arrays (Dialect::takesParameterArrays) the posts'
// UPDATEs wait and go together as one ArrayUpdate per set of changed columns; elsewhere each post's
// UPDATE goes at once.
//
// A table without a usable key opens read-only and is read whole when it opens: no statement
// stays open while the table is (SQL Server allows one open result per connection). A table of
// a data source opened read-only (data::OpenMode) is walked by its key all the same, and only
// read.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/KeysetCursor.h"
#include "platform/data/odbc/ArrayUpdate.h"
#include "platform/data/odbc/Catalog.h"
#include "platform/data/odbc/OdbcSession.h"
#include "platform/data/odbc/OdbcText.h"
#include "platform/data/odbc/OdbcTransaction.h"

namespace odbc {

class OdbcTable final : public data::KeysetCursor {
  public:
    // Reads the first page. Raises EngineError when it cannot.
    OdbcTable(std::shared_ptr<OdbcSession> session, TableMeta meta);
    ~OdbcTable() override;

    const std::vector<data::ColumnInfo>& columns() const override { return m_columns; }
    bool isReadOnly() const override { return m_meta.key.empty() || m_session->readOnly; }
    bool readOnlyForWriters() const override { return m_meta.key.empty(); }

  private:
    using Row = data::WalkedRow;
    // A parameter value with the column whose type it is bound as.
    struct Parameter {
        std::size_t column;
        const data::FieldValue* value;
    };

    // The first page, or the one after `after`.
    std::vector<Row> readPage(const Row* after);
    void bind(Statement& statement, const std::vector<Parameter>& parameters);
    Row readRow(const Statement& statement) const;
    // Every row of the executed `statement`, its result closed afterwards.
    std::vector<Row> readRows(const Statement& statement, const std::string& context) const;
    // The key columns' values of `row`, in key order (keyed: each parameter once) or as
    // data::keyAfterParameters() orders them.
    std::vector<Parameter> keyParameters(const Row& row) const;
    std::vector<Parameter> keyAfterParameters(const Row& row) const;
    std::string keyLine(const Row& row) const;
    // Updates the columns `names` of the locked row (parameters: their values, then the key).
    void writeRow(const Identifiers& names, const std::vector<Parameter>& parameters);
    // The array UPDATE of `columns`, prepared on first use.
    ArrayUpdate& arrayUpdateFor(const std::vector<std::size_t>& columns);

    // data::CursorSkeleton
    std::string tableText() const override { return m_meta.displayName; }
    // "Chave: ..." with the key's values; none for a table without a key.
    std::vector<std::string> rowLines() const override;
    std::vector<std::string> readOnlyReason() const override;
    std::int64_t countRows() override;

    // data::KeysetCursor
    std::vector<Row> rowsAfter(const Row& row) override;
    void releaseStatements() noexcept override;
    bool inTransaction() const override { return static_cast<bool>(m_transaction); }
    // The lock wait is the session's: both kinds begin alike.
    void beginTransaction(data::WhenHeld whenHeld) override;
    void commitTransaction() override { m_transaction.commit(); }
    void rollBack() override { m_transaction.rollback(); }
    void abandonTransaction() noexcept override { m_transaction = Transaction(); }
    // With WhenHeld::PassBy a row that is gone gives false as well.
    bool lockRow(Row& row, data::WhenHeld whenHeld) override;
    std::vector<Row> lockRowsFrom(const Row& row) override;
    Row updateRow(const Row& row, const data::ChangedColumns& changed) override;
    bool batchesUpdates() const override { return m_session->dialect->takesParameterArrays(); }
    void updateRows(const std::vector<std::size_t>& columns,
                    const std::vector<const data::PendingUpdate*>& rows) override;

    std::shared_ptr<OdbcSession> m_session;
    TableMeta m_meta;
    std::vector<data::ColumnInfo> m_columns;
    Identifiers m_columnNames;
    Identifiers m_keyNames;

    // Open while editing, and while a group holds posted rows.
    Transaction m_transaction;

    // Prepared statements, made on first use, with the text each was prepared from.
    std::optional<Statement> m_pageStatement;
    std::string m_pageSql;
    std::optional<Statement> m_lockStatement;
    std::string m_lockSql;
    std::optional<std::string> m_lockUnlessHeldSql;  // none: the system has no such statement
    std::optional<std::string> m_lockRowsFromSql;    // with it
    std::optional<Statement> m_lockRowsStatement;
    std::string m_lockRowsSql;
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
