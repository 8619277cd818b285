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
// A table without a usable key opens read-only and is read whole when it opens: no statement
// stays open while the table is (SQL Server allows one open result per connection).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

    std::shared_ptr<OdbcSession> m_session;
    TableMeta m_meta;
    std::vector<data::ColumnInfo> m_columns;
    Identifiers m_columnNames;
    Identifiers m_keyNames;

    std::optional<Row> m_current;
    std::deque<Row> m_ahead;
    Transaction m_transaction;  // open while editing
    bool m_closed = false;

    // Prepared statements, made on first use, with the text each was prepared from.
    std::optional<Statement> m_pageStatement;
    std::string m_pageSql;
    std::optional<Statement> m_lockStatement;
    std::string m_lockSql;
    std::optional<Statement> m_updateStatement;
    std::string m_updateSql;
    std::vector<WideText> m_parameterText;  // the bound values, alive until the next bind
    std::vector<SQLLEN> m_parameterLengths;
};

}  // namespace odbc
