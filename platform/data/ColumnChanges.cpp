#include "platform/data/ColumnChanges.h"

#include "platform/data/Errors.h"

namespace data {

ChangedColumns checkedChanges(const std::vector<ColumnInfo>& columns,
                              const std::vector<ColumnChange>& changes, const std::string& table,
                              const std::vector<std::string>& rowLines) {
    ChangedColumns changed;
    for (const ColumnChange& change : changes) {
        if (change.column >= columns.size()) {
            throw columnOutOfRange(change.column, table);
        }
        const ColumnInfo& column = columns[change.column];
        if (change.value && column.isText && column.size > 0 &&
            change.value->size() > column.size) {
            std::vector<std::string> where{tableLine(table)};
            where.insert(where.end(), rowLines.begin(), rowLines.end());
            throw valueTooLong(column.name, column.size, change.value->size(), where);
        }
        changed[change.column] = change.value;
    }
    return changed;
}

}  // namespace data
