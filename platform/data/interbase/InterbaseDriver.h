#pragma once
// The InterBase-protocol driver ("INTRBASE"): tables of a Firebird (or InterBase-compatible)
// server, through the Firebird 3 client library.
//
// Parameters (the driver's own list, in this order; only these reach connect):
//   SERVER NAME   the database: "host:path", "host/port:path", or a local path or alias
//   USER NAME     the user of the attachment
//   LOCK TIMEOUT  whole seconds an edit waits for a row another user holds, 0 to 3600
//                 (default 5; 0 = do not wait). The server counts it in whole-second ticks, so
//                 a wait of N seconds ends between N-1 and N seconds after it began.
//   CONNECT TIMEOUT, STATEMENT TIMEOUT  see data/TimeLimits.h
//   COMMIT GROUP  rows a table's posts gather before they commit, 1 to 10000 (default 1; see
//                 data/CommitGroup.h)
//   CLIENT LIBRARY  the full path of the Firebird client library; empty (the default): the
//                 search ClientLibrary.h describes
// The password of the open call is the attachment's password. The attachment's character set
// is WIN1252: the server hands every CHAR/VARCHAR over as Windows-1252 bytes, whatever the
// column's own character set. CHAR values keep the blanks the server pads them with.

#include "platform/data/Driver.h"

#include <memory>

namespace interbase {

std::unique_ptr<data::Driver> makeDriver();

}  // namespace interbase
