#pragma once
// Turns the connection settings into the configuration of the database component and connects
// it: Paradox tables in a directory, an InterBase server through the alias "Morvel", or a SQL
// Server database through the alias named by the location.

#include "platform/data/TDatabase.h"
#include "settings/ConnectionSettings.h"

namespace connection {

inline constexpr const char* kKindStandard = "Standard";
inline constexpr const char* kKindInterbase = "Interbase";
inline constexpr const char* kKindMssql = "MSSQL";
inline constexpr const char* kInterbaseAlias = "Morvel";
inline constexpr const char* kInterbaseUser = "SYSDBA";
inline constexpr const char* kSendPasswordYes = "Sim";

// Disconnects the database, replaces its parameters (and, for the server kinds, its alias) as
// the settings' kind says, then connects. Kinds and the send-password flag are compared byte
// for byte. A kind that matches none throws settings::SettingsError naming the key, the value
// and the accepted kinds, before the database is touched: a kind written any other way would
// otherwise leave the engine to pick a directory of tables nobody named. The engine's error
// escapes when the connection is refused; the database then keeps the new configuration,
// unconnected.
void configureDatabase(data::TDatabase& database, const settings::ConnectionSettings& settings);
void connectDatabase(data::TDatabase& database, const settings::ConnectionSettings& settings);

}  // namespace connection
