#pragma once
// The one place where ODBC's diagnostics become engine errors: the records of a failed call read
// in Windows-1252, what they say (a lost connection, a timeout), and the EngineError an operator
// reads.

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <vector>

#include "platform/data/Errors.h"

namespace odbc {

// One diagnostic record of a call.
struct Diagnostic {
    std::string sqlState;
    SQLINTEGER nativeError = 0;
    std::string message;  // Windows-1252
};

std::vector<Diagnostic> readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// "[SQLSTATE] message" for each record, the message's own line breaks kept.
std::vector<std::string> diagnosticLines(const std::vector<Diagnostic>& diagnostics);

// True when a record says the connection to the data source has ended: SQLSTATE class 08
// (connection exception: link failure, connection closed or lost) or PostgreSQL's server
// shutdown states (57P01 administrator command, 57P02 crash, 57P03 cannot connect now).
bool endsConnection(const std::vector<Diagnostic>& diagnostics);

// True when a record says a timeout expired (SQLSTATE HYT00, HYT01, or S1T00 of older drivers).
bool isTimeout(const std::vector<Diagnostic>& diagnostics);

// Raises EngineError with `context` as the first line followed by the call's diagnostics.
[[noreturn]] void raiseFailure(SQLRETURN result, const std::vector<Diagnostic>& diagnostics,
                               const std::string& context);

// `lines` (what failed, where), then one line per diagnostic record.
data::EngineError diagnosedError(std::vector<std::string> lines,
                                 const std::vector<Diagnostic>& diagnostics);

}  // namespace odbc
