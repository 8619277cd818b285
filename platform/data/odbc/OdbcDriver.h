#pragma once
// The engine's "MSSQL" driver: a database is an ODBC data source, reached through the unixODBC
// driver manager. Meant for Microsoft SQL Server; any data source whose SQL it knows works (see
// Dialect.h).
//
// Parameters (defaults in brackets):
//   DATABASE NAME      [empty]  the database, selected after login (SQL_ATTR_CURRENT_CATALOG);
//                               empty: the data source's own
//   USER NAME          [empty]  the login; with one, the password of the open call is sent too
//   ODBC DSN           [empty]  the data source name
//   LOCK TIMEOUT       [5]      seconds an edit waits for a row another user holds (0 to 3600)
//   CONNECT TIMEOUT    [15]     seconds to reach the data source and log in (1 to 3600)
//   STATEMENT TIMEOUT  [60]     seconds each statement may wait for the data source (1 to 3600)
//   COMMIT GROUP       [1]      rows a table's posts gather before they commit (1 to 10000;
//                               see data/CommitGroup.h); 1 on a system without a way to pass a
//                               held row by (Dialect::lockRowUnlessHeld)
//
// Every data source name is an alias of this driver (builtInAlias). The login is SQLConnectW with
// the data source name, the user and the password as separate arguments: no setting is ever
// parsed as a connection string, so none can add an attribute (a port, a database, a driver
// option); the server and the driver's options are the data source's own. The password's wide
// copy for the call is overwritten after it, and the password never appears in a message. Every
// call is a wide one (W), as the Windows edition's driver manager has no other.

#include <memory>

#include "platform/data/Driver.h"

namespace odbc {

std::unique_ptr<data::Driver> makeDriver();

}  // namespace odbc
