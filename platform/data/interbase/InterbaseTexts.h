#pragma once
// The InterBase driver's texts for the operator, in Portuguese, in one place (Windows-1252). The
// lines every driver shares are the data layer's, in platform/data/Errors.h; the server's own
// messages keep their language.

#include <string>

namespace interbase::texts {

inline constexpr const char* kBlobsNotRead = "Colunas blob n\xE3o s\xE3o lidas por este driver.";
inline constexpr const char* kBlobsNotWritten =
    "Colunas blob n\xE3o s\xE3o gravadas por este driver.";
inline constexpr const char* kCannotWriteRecords =
    "N\xE3o foi poss\xEDvel gravar os registros da tabela.";
inline constexpr const char* kDatabaseReadOnly =
    "o banco de dados \xE9 somente para leitura (gfix -mode read_write o torna "
    "grav\xE1vel)";
inline constexpr const char* kNoKeyReason =
    "ela n\xE3o tem chave prim\xE1ria nem restri\xE7\xE3o \xFAnica, ent\xE3o um "
    "registro n\xE3o pode ser distinguido dos outros";
inline constexpr const char* kTableNameAmbiguous =
    "O nome da tabela \xE9 amb\xEDguo: v\xE1rias tabelas diferem dele s\xF3 em "
    "mai\xFAsculas e min\xFAsculas.";
inline constexpr const char* kUnknownClientError =
    "Erro desconhecido da biblioteca cliente do Firebird.";
inline constexpr const char* kInstallClientWindows =
    "Instale o cliente do Firebird 3 com o mesmo n\xFAmero de bits do Tavelin.exe, "
    "ou ponha o fbclient.dll dele na pasta do Tavelin.exe";
inline constexpr const char* kInstallClientLinux =
    "Instale a biblioteca cliente do Firebird 3 (pacote Debian libfbclient2)";
inline constexpr const char* kUnknownError = "erro desconhecido";
inline constexpr const char* kNoDefaultInstance =
    "(o registro do Windows n\xE3o indica uma inst\xE2ncia padr\xE3o do Firebird)";
inline constexpr const char* kExpectedFullPath =
    "Esperado o caminho completo da biblioteca cliente do Firebird.";
inline constexpr const char* kNotFirebird3 =
    "ela n\xE3o d\xE1 a interface mestre: n\xE3o \xE9 um cliente do Firebird 3";

std::string statementTimeoutLine(int seconds);
std::string connectTimeoutLine(int seconds);
std::string columnLine(const std::string& column);
// "Não foi possível carregar a biblioteca cliente do Firebird <file>: <why>".
std::string cannotLoadClient(const std::string& file, const std::string& why);
std::string noEntryPoint(const std::string& name);
// "não encontrada; procurada em <places>".
std::string notFoundIn(const std::string& places);

}  // namespace interbase::texts
