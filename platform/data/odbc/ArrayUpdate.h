#pragma once
// One UPDATE executed over an array of parameter sets (SQL_ATTR_PARAMSET_SIZE), bound column-wise:
// the prepared statement together with the buffers, the lengths and the status array it points
// at, so that none of them goes while the statement may still use it. A commit group sends its
// waiting posts with one of these for each set of changed columns.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/data/Driver.h"
#include "platform/data/odbc/Catalog.h"
#include "platform/data/odbc/OdbcHandles.h"
#include "platform/data/odbc/OdbcText.h"

namespace odbc {

class ArrayUpdate {
  public:
    // Prepares `sql` on `connection`. Raises EngineError when it cannot.
    ArrayUpdate(const ConnectionHandle& connection, const std::string& sql);
    ArrayUpdate(const ArrayUpdate&) = delete;
    ArrayUpdate& operator=(const ArrayUpdate&) = delete;

    // Runs the UPDATE once for each row of `values` (values[r][p]: parameter p of row r), each
    // parameter p typed as `parameters[p]`. Raises EngineError, worded with `context`, when a
    // parameter set failed or the updates did not change one row each (`table`: the table's name
    // for the message).
    void execute(const std::vector<const ColumnMeta*>& parameters,
                 const std::vector<std::vector<const data::FieldValue*>>& values,
                 const std::string& context, const std::string& table);

  private:
    // Fills parameter p's buffer, each row's text in a slot as wide as the longest, and binds it.
    void bindParameter(std::size_t p, const ColumnMeta& column,
                       const std::vector<std::vector<const data::FieldValue*>>& values);
    // Points the statement at the array's size and at this object's status array.
    void setArrayAttributes(std::size_t rows, const std::string& context);
    // The rows all the parameter sets changed, whether the driver counts each set or them all.
    SQLLEN rowsChanged(const std::string& context);

    Statement m_statement;
    std::vector<WideText> m_buffers;             // one per parameter
    std::vector<std::vector<SQLLEN>> m_lengths;  // one per parameter, one per row
    std::vector<SQLUSMALLINT> m_statuses;        // one per row
    SQLULEN m_processed = 0;
};

}  // namespace odbc
