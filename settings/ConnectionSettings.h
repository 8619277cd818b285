#pragma once
// The connection settings read from the settings file, and the reading.

#include <string>

#include "settings/SettingsFile.h"

namespace settings {

// How to reach the database; all texts Windows-1252. It holds passwords, so it is never
// printed: there is deliberately no output operator and no text form.
struct ConnectionSettings {
    // Overwrites both passwords: each record wipes the copies it holds.
    ~ConnectionSettings();

    std::string kind;               // Tipo: "Standard", "Interbase" or "MSSQL"
    std::string sendPassword;       // SenhaBD: "Sim" sends the password
    std::string userName;           // UsuarioBD
    std::string location;           // Caminho: directory, database location or alias
    std::string password;           // SenhaCriptografada decoded; empty for the marker "Vazio"
    std::string interbasePassword;  // SenhaInterbase
};

// Reads section [BDados] of `fileName`, each key with its default when the file, the section or
// the key is missing. SenhaCriptografada is decoded with DescriptografarSenha unless it is
// exactly "Vazio", whatever the kind. Throws profile::ConvertError when the encoded password
// does not decode, profile::ProfileFileError when the file exists but cannot be read.
ConnectionSettings readConnectionSettings(const std::string& fileName = kSettingsFileName);

}  // namespace settings
