#pragma once
// The SQL text the driver sends, all of it here. Identifiers are always quoted (Firebird keeps the
// case of a quoted name); values never appear in the text: every value is a parameter.

#include <cstddef>
#include <string>
#include <vector>

namespace interbase {

// "name" with embedded double quotes doubled.
std::string quoteIdentifier(const std::string& name);

// "a", "b", "c"
std::string columnList(const std::vector<std::string>& names);

// Each name quoted: the key columns for the keyset conditions (platform/data/KeysetPaging.h).
std::vector<std::string> quotedNames(const std::vector<std::string>& names);

// The statements of one table's cursor: `table` as stored, all its `columns` and its `key`
// columns. Each reads the columns, then the key columns again (kept raw to address the row).
class TableSql {
  public:
    TableSql(std::string table, std::vector<std::string> columns, std::vector<std::string> key);

    // Every row, in stored order (a table without a key: the columns alone).
    std::string selectAll() const;
    std::string countRows() const;
    // The first `rows` rows in key order.
    std::string firstPage(std::size_t rows) const;
    // The first `rows` rows after the key of the parameters (data::keyAfterParameters()).
    std::string pageAfter(std::size_t rows) const;
    // The row whose key equals the parameters, locked for writing.
    std::string lockRow() const;
    // Up to `rows` rows from the key of the parameters on (data::keyAfterParameters()), locked
    // for writing.
    std::string lockRowsFrom(std::size_t rows) const;
    // Sets `changed` (parameters 1..n) of the row whose key equals the parameters after them,
    // and returns the row as written.
    std::string updateReturning(const std::vector<std::string>& changed) const;
    // One EXECUTE BLOCK setting `changed` of each of `rows` rows by its key (parameters: each
    // row's values, then its key, typed as their columns), returning the rows it changed (one
    // INTEGER).
    std::string updateBlock(const std::vector<std::string>& changed, std::size_t rows) const;

  private:
    std::string selectFirst(std::size_t rows) const;
    // By position: the key columns stand twice in the select list, so their names are ambiguous.
    std::string keyOrder() const;

    std::string m_table;  // quoted
    std::vector<std::string> m_columns;
    std::vector<std::string> m_key;
    std::string m_selectList;
};

}  // namespace interbase
