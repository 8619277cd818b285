#pragma once
// What the server's catalogue (the RDB$ system tables) says about one table: its stored name,
// its columns with their types, and the key that orders and addresses its rows.

#include "platform/data/Driver.h"
#include "platform/data/interbase/FbApi.h"

#include <cstddef>
#include <string>
#include <vector>

namespace interbase {

struct TableSchema {
    std::string name;                       // as stored in RDB$RELATIONS
    std::vector<data::ColumnInfo> columns;  // in the table's column order
    std::vector<bool> isBlob;               // per column: a blob, which the driver neither reads
                                            // nor writes
    // The primary key's columns, else those of a unique constraint or index whose columns are
    // all NOT NULL (a row with a null key could not be addressed); empty when there is none.
    std::vector<std::size_t> key;
};

// Finds `requestedName` without regard to case: the exact stored name first, then the upper-case
// name an unquoted identifier means, then the only name that differs in case alone. A missing
// or ambiguous name is an EngineError naming the table.
TableSchema loadSchema(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                       const std::string& requestedName);

// The field-type name of a column of the given RDB$FIELDS type, sub-type and scale ("String",
// "Integer", "BCD", "Memo", ...).
std::string typeName(int fieldType, int subType, int scale);

}  // namespace interbase
