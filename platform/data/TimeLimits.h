#pragma once
// The bounds on a server that stops answering, shared by the server drivers. Each driver takes
// them as its parameters "CONNECT TIMEOUT" (seconds to reach the server and log in) and
// "STATEMENT TIMEOUT" (seconds one round trip to the server may take), which the engine
// configuration may set per driver or per alias. The wait for a row another user holds is
// bounded apart from these, by "LOCK TIMEOUT".

namespace data {

inline constexpr const char* kConnectTimeoutParam = "CONNECT TIMEOUT";
inline constexpr const char* kStatementTimeoutParam = "STATEMENT TIMEOUT";

inline constexpr int kDefaultConnectTimeoutSeconds = 15;
inline constexpr int kDefaultStatementTimeoutSeconds = 60;
inline constexpr int kMaxTimeoutSeconds = 3600;

}  // namespace data
