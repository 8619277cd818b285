#pragma once
// The connection settings read from the settings file, and the reading.

#include <stdexcept>
#include <string>

#include "settings/SettingsFile.h"

namespace settings {

// A value of the settings file that the program cannot use. The message's first line says what
// is wrong; the lines after it name the key, the value where it is no secret, what the key
// accepts and the file.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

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
    // The settings file the values come from, for messages.
    std::string fileName = kSettingsFileName;
};

// The last lines of a message about `key` of the settings file `fileName`: "Chave: Tipo, seção
// [BDados]", then "Arquivo: ./Brivanto.ini" (the name with this system's separators, as every
// message of the profile reader spells it).
std::string keyAndFileLines(const std::string& key, const std::string& fileName);

// Reads section [BDados] of `fileName`, each key with its default when the file, the section or
// the key is missing. SenhaCriptografada is decoded with DescriptografarSenha unless it is
// exactly "Vazio", whatever the kind. Throws profile::ConvertError when the encoded password
// does not decode (its first line the conversion's own, then the key, what the key holds and
// the file), SettingsError when a value has no Windows-1252 form, profile::ProfileFileError
// when the file exists but cannot be read.
ConnectionSettings readConnectionSettings(const std::string& fileName = kSettingsFileName);

}  // namespace settings
