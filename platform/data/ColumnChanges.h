#pragma once
// The changes of a post as a server driver writes them, checked before anything is sent.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/data/Driver.h"

namespace data {

// The new value of each changed column, by column index (the last change of a column wins).
using ChangedColumns = std::map<std::size_t, FieldValue>;

// The server's part of the post check (PostCheck.h): every text of `changes` longer than its
// column's size in `columns` (the catalog's), one reason each, the check's `where` the table
// and `rowLines` (the row's key). A column out of range raises EngineError at once.
PostCheck checkColumnSizes(const std::vector<ColumnInfo>& columns,
                           const std::vector<ColumnChange>& changes, const std::string& table,
                           const std::vector<std::string>& rowLines);

// `changes` by column.
ChangedColumns byColumn(const std::vector<ColumnChange>& changes);

}  // namespace data
