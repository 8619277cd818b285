/*
 * Runs one statement on a temporary handle; SQL_NO_DATA, an UPDATE or DELETE that matched no row,
 * counts as success.
 */
#include "platform/data/odbc/OdbcSession.h"

#include "platform/data/odbc/OdbcText.h"

namespace odbc {

void OdbcSession::execute(const std::string& sql, const std::string& context) const {
    Statement statement(connection);
    WideText text = utf8ToWide(sql);
    const SQLRETURN result = SQLExecDirectW(statement.get(), text.data(), SQL_NTS);
    if (result != SQL_NO_DATA) {
        statement.check(result, context);
    }
}

}  // namespace odbc
