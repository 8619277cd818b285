#pragma once
// The bounds on a server that stops answering and on a row another user holds, shared by the
// server drivers. Each driver takes them as its parameters "CONNECT TIMEOUT" (seconds to reach
// the server and log in), "STATEMENT TIMEOUT" (seconds one round trip to the server may take)
// and "LOCK TIMEOUT" (seconds edit() waits for a row another user holds), which the engine
// configuration may set per driver or per alias.

#include "platform/data/Driver.h"

namespace data {

inline constexpr const char* kConnectTimeoutParam = "CONNECT TIMEOUT";
inline constexpr const char* kStatementTimeoutParam = "STATEMENT TIMEOUT";
inline constexpr const char* kLockTimeoutParam = "LOCK TIMEOUT";

inline constexpr int kDefaultConnectTimeoutSeconds = 15;
inline constexpr int kDefaultStatementTimeoutSeconds = 60;
inline constexpr int kMaxTimeoutSeconds = 3600;

// The lock wait: every store honours up to an hour (Firebird's transaction lock timeout takes
// at most 32767 s; PostgreSQL, SQL Server and SQLite take milliseconds in an int), and 0 means
// no wait at all.
inline constexpr int kDefaultLockTimeoutSeconds = 5;
inline constexpr int kMaxLockTimeoutSeconds = 3600;

// The parameter `name` in whole seconds from `lowest` to `highest`; `fallback` when absent or
// empty. Any other value raises EngineError naming the parameter and the range.
int secondsParam(const ParamList& params, const char* name, int fallback, int lowest, int highest);

}  // namespace data
