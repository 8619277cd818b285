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

// `changes` by column (each one of `columns`), each checked against its column: a text longer
// than the column's size raises EngineError (kValueTooLong with the field, its size, the value's
// length and `rowLines`, the row's key), so that nothing is sent.
ChangedColumns checkedChanges(const std::vector<ColumnInfo>& columns,
                              const std::vector<ColumnChange>& changes, const std::string& table,
                              const std::vector<std::string>& rowLines);

}  // namespace data
