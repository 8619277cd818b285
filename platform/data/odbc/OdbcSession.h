#pragma once
// One open ODBC connection with its dialect: shared by the connection object and the tables
// opened through it, so a table keeps the connection alive.

#include <memory>
#include <string>

#include "platform/data/odbc/Dialect.h"
#include "platform/data/odbc/OdbcHandles.h"

namespace odbc {

struct OdbcSession {
    Environment environment;
    ConnectionHandle connection{environment};
    std::unique_ptr<Dialect> dialect;
    int lockTimeoutMs = 5000;
    // Rows a table's posts gather before they commit (data/CommitGroup.h).
    int commitGroupRows = 1;
    // Opened data::OpenMode::ReadOnly: every table is read-only.
    bool readOnly = false;

    // Runs a statement that returns no rows; raises EngineError with `context` first.
    void execute(const std::string& sql, const std::string& context) const;
};

}  // namespace odbc
