#pragma once
// The two kinds of error the data layer raises, and the one way a driver words a failure. Both
// kinds carry a message an operator can act on; neither ever carries a password.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace data {

// A check made by a data component (table, field): the message starts with the component's
// name, a colon and a blank, as in "TClientes: Field 'Tipo' not found".
class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A failure reported by the engine or one of its drivers: the engine's own message lines,
// joined by line breaks.
class EngineError : public std::runtime_error {
  public:
    explicit EngineError(const std::string& message) : std::runtime_error(message) {}
    explicit EngineError(const std::vector<std::string>& lines);
};

// The data layer's texts for the operator, in Portuguese, in one place (Windows-1252): the first
// lines of the failures every driver can meet, so that the same failure reads the same whatever
// the store, and the lines that say where it happened and what to do. The drivers' own texts
// are in their folders' catalogues.
inline constexpr const char* kRowHeld =
    "Registro bloqueado por outro usu\xE1rio. Quando ele terminar, pressione o bot\xE3o de novo.";
inline constexpr const char* kRowVanished =
    "O registro foi movido ou exclu\xED"
    "do por outro usu\xE1rio. Pressione o bot\xE3o de novo.";
inline constexpr const char* kNotEditing = "O registro n\xE3o est\xE1 em modo de edi\xE7\xE3o.";
inline constexpr const char* kAlreadyEditing = "O registro j\xE1 est\xE1 em modo de edi\xE7\xE3o.";
inline constexpr const char* kEditPending =
    "O registro em edi\xE7\xE3o precisa ser gravado ou cancelado antes.";
inline constexpr const char* kTableClosed = "A tabela est\xE1 fechada.";
inline constexpr const char* kTableReadOnly = "A tabela \xE9 somente para leitura.";
// The reason line of a table that is read-only because its database was opened read-only
// (OpenMode::ReadOnly), whatever the store would allow.
inline constexpr const char* kOpenedReadOnlyReason =
    "Motivo: o banco de dados foi aberto s\xF3 para leitura";
inline constexpr const char* kNoCurrentRecord = "A tabela n\xE3o tem registro atual.";
// The last line of an error after which the connection was found ended: the database let it go.
inline constexpr const char* kConnectionLost =
    "A conex\xE3o com o servidor caiu; o pr\xF3ximo clique no bot\xE3o conecta de novo.";
inline constexpr const char* kValueTooLong = "O valor \xE9 mais longo que o campo.";
// A post that would change a field of the table's primary key, or of another index, where the
// driver cannot maintain the index.
inline constexpr const char* kKeyFieldChanged =
    "N\xE3o \xE9 poss\xEDvel alterar um campo da chave prim\xE1ria.";
inline constexpr const char* kIndexedFieldChanged =
    "N\xE3o \xE9 poss\xEDvel alterar um campo indexado.";
inline constexpr const char* kWriteFailed =
    "A tabela n\xE3o pode mais ser alterada: uma grava\xE7\xE3o nela falhou.";
// The engine's own set-up: its configuration, its drivers, aliases and databases.
inline constexpr const char* kInvalidEngineConfiguration =
    "Configura\xE7\xE3o do mecanismo de banco de dados inv\xE1lida.";
inline constexpr const char* kCannotLoadDriver = "N\xE3o foi poss\xEDvel carregar o driver.";
inline constexpr const char* kUnknownAlias = "Apelido de banco de dados desconhecido.";
inline constexpr const char* kNoDriverOrAlias =
    "Nenhum driver ou apelido foi definido para o banco de dados.";
inline constexpr const char* kUnknownDatabase = "Banco de dados desconhecido.";
// "Apelido: <alias>", then where it was looked for.
std::string aliasLines(const std::string& alias);
std::string driverLine(const std::string& driver);
std::string databaseLine(const std::string& database);
std::string driveLine(const std::string& drive);
std::string aliasWithoutDriverLine(const std::string& alias);

inline constexpr const char* kTableDoesNotExist = "A tabela n\xE3o existe.";
// The way out of a table opened read-only for want of a key.
inline constexpr const char* kCreateAKey =
    "Para continuar, crie uma chave prim\xE1ria na tabela no programa que mant\xE9m o banco de "
    "dados e pressione o bot\xE3o de novo.";
// After a batch of updates that did not change one row each.
std::string updatesChangedRowsLine(std::size_t changed, std::size_t rows);
// "Valor inválido de parâmetro: NAME = 'value'."
std::string invalidParameterLine(const std::string& name, const std::string& value);

// The data components' own checks, after "TClientes: " (the texts the components keep as
// they were given, "Field '%s' not found" and the others, stay in the components).
inline constexpr const char* kDataSetClosed =
    "N\xE3o \xE9 poss\xEDvel fazer esta opera\xE7\xE3o com a tabela fechada";
inline constexpr const char* kDataSetOpen =
    "N\xE3o \xE9 poss\xEDvel fazer esta opera\xE7\xE3o com a tabela aberta";
inline constexpr const char* kDataSetNotEditing =
    "A tabela n\xE3o est\xE1 em modo de edi\xE7\xE3o ou inclus\xE3o";
inline constexpr const char* kDatabaseOpen =
    "N\xE3o \xE9 poss\xEDvel fazer esta opera\xE7\xE3o com o banco de dados conectado";
inline constexpr const char* kDatabaseNotConnected = "O banco de dados n\xE3o est\xE1 conectado";
std::string fieldOfAnotherDataSet(const std::string& field);
// Setting a read-only persistent field: the field's name, then what to do.
std::string fieldIsReadOnly(const std::string& field);
inline constexpr const char* kReadOnlyFieldWhatToDo =
    "Nada foi gravado. Informe o suporte do programa.";

// How a row's value shows when it has none (SQL NULL, an empty Paradox field).
inline constexpr const char* kNoValue = "(vazio)";
// Units of settingOutOfRange().
inline constexpr const char* kUnitSeconds = "segundos";
inline constexpr const char* kUnitRows = "linhas";

// The lines that say where: "Tabela: <table>", "Campo: <field>", "Motivo: <reason>".
std::string tableLine(const std::string& table);
std::string fieldLine(const std::string& field);
std::string reasonLine(const std::string& reason);

// One field of a row's key, as the site's ERP shows it: `value` already in its shown form (text
// in single quotes, numbers and dates as they read), kNoValue when it has none.
struct KeyPart {
    std::string name;
    std::string value;
};
// The line naming a row by its key: "Chave: Cliente = '0002', Loja = 3".
std::string keyLine(const std::vector<KeyPart>& parts);
// The line naming a row of a table without a key by its place, counted from 1: "Registro: 5".
std::string recordLine(std::uint64_t number);
// A text value in its shown form: 'text', or kNoValue.
std::string quotedValue(const std::optional<std::string>& value);
// A value a server gave as text in its shown form: quoted when its column is text, else as the
// server wrote it (a number, a date); kNoValue when null.
std::string shownServerValue(bool textColumn, const std::optional<std::string>& value);

// The lines of a stopped pass that say what the table holds: how many rows posted by the pass
// keep their change (`rows`, 1 or more), the last of them (its keyLine() or recordLine()), and
// that the next press starts again from the first row; kNoChangeKept when none does.
std::string changesKeptLine(std::uint64_t rows);
std::string lastKeptLine(const std::string& rowLine);
inline constexpr const char* kNoChangeKept = "Nenhuma altera\xE7\xE3o desta passagem foi mantida.";
inline constexpr const char* kNextPressFromTheStart =
    "O pr\xF3ximo clique no bot\xE3o recome\xE7"
    "a do primeiro registro.";
// A count as a Brazilian office writes it: 30.000.
std::string countText(std::uint64_t count);

// The last line of an error that put back the `rows` rows (1 or more) posted since the last
// commit, with what to do.
std::string rowsPutBackLine(int rows);

// The error of a table: `first`, then "Tabela: <table>", then `more` (the row, the store's own
// diagnostics).
EngineError tableError(const std::string& first, const std::string& table,
                       const std::vector<std::string>& more = {});

// The lines of an error's message (split at its line breaks).
std::vector<std::string> linesOf(const std::exception& error);

// The first lines of the error of a value of `length` characters for the text field `field` of
// `size` (kValueTooLong, the field, its size, the value's length), and its way out: widen the
// field to at least `length` characters.
std::vector<std::string> tooLongLines(const std::string& field, std::size_t size,
                                      std::size_t length);
std::string widenFieldLine(const std::string& field, std::size_t length);

// The error of a value of `length` characters for the text field `field` of `size`: the field,
// its size and the value's length, then `where` (the table, the row), then what to do: widen
// the field to at least `length` characters.
EngineError valueTooLong(const std::string& field, std::size_t size, std::size_t length,
                         const std::vector<std::string>& where = {});

// The error of a column number beyond the table's columns.
EngineError columnOutOfRange(std::size_t column, const std::string& table);
// The first line of the error of a table closed after a write to it failed.
inline constexpr const char* kClosedWithChangesMissing =
    "A tabela foi fechada com altera\xE7\xF5"
    "es faltando: uma grava\xE7\xE3o nela falhou.";

// The error of a setting whose value is not a whole number from `lowest` to `highest` of `unit`
// (kUnitSeconds, kUnitRows).
EngineError settingOutOfRange(const std::string& name, const std::string& value, int lowest,
                              int highest, const std::string& unit);

// Called from a catch block: runs `cleanup` (closing what the failed work left open), then
// rethrows the exception being handled. A failure of the clean-up itself is added to that
// exception's message (as an EngineError) rather than hiding the error that ended the work.
[[noreturn]] void rethrowAfterCleanup(const std::function<void()>& cleanup);

}  // namespace data
