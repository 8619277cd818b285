#pragma once
// The two kinds of error the data layer raises, and the one way a driver words a failure. Both
// kinds carry a message an operator can act on; neither ever carries a password.

#include <cstddef>
#include <functional>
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

// The first lines of the failures every driver can meet, so that the same failure reads the
// same whatever the store. The lines after one say where it happened (tableError()).
inline constexpr const char* kRowHeld = "Record locked by another user.";
inline constexpr const char* kRowVanished = "The record was moved or deleted by another user.";
inline constexpr const char* kNotEditing = "The record is not in edit mode.";
inline constexpr const char* kAlreadyEditing = "The record is already in edit mode.";
inline constexpr const char* kEditPending =
    "The record being edited must be posted or cancelled first.";
inline constexpr const char* kTableClosed = "The table is closed.";
inline constexpr const char* kTableReadOnly = "The table is read-only.";
// The reason line of a table that is read-only because its database was opened read-only
// (OpenMode::ReadOnly), whatever the store would allow.
inline constexpr const char* kOpenedReadOnlyReason =
    "Reason: the database was opened for reading only";
inline constexpr const char* kNoCurrentRecord = "The table has no current record.";
// The last line of an error after which the connection was found ended: the database let it go.
inline constexpr const char* kConnectionLost =
    "The connection to the server was lost; the next press connects again.";
inline constexpr const char* kValueTooLong = "Value is longer than the field.";
// A post that would change a field of the table's primary key, or of another index, where the
// driver cannot maintain the index.
inline constexpr const char* kKeyFieldChanged = "Cannot change a field of the primary key.";
inline constexpr const char* kIndexedFieldChanged = "Cannot change an indexed field.";
inline constexpr const char* kKeyFieldWayOut =
    "To go on, take the field out of the table's key with the program that maintains the "
    "database, run the pass again, then restore the key.";
inline constexpr const char* kIndexedFieldWayOut =
    "To go on, remove the field from the index with the program that maintains the database, "
    "run the pass again, then rebuild the index.";
inline constexpr const char* kWriteFailed =
    "The table cannot be changed any further: a write to it failed.";

// The way out of a value too long: widen the field to at least `length` characters.
std::string widenFieldLine(std::size_t length);

// The error of a table: `first`, then "Table: <table>", then `more` (the row, the store's own
// diagnostics).
EngineError tableError(const std::string& first, const std::string& table,
                       const std::vector<std::string>& more = {});

// The lines of an error's message (split at its line breaks).
std::vector<std::string> linesOf(const std::exception& error);

// The error of a setting whose value is not a whole number from `lowest` to `highest`.
EngineError settingOutOfRange(const std::string& name, const std::string& value, int lowest,
                              int highest, const std::string& unit);

// Called from a catch block: runs `cleanup` (closing what the failed work left open), then
// rethrows the exception being handled. A failure of the clean-up itself is added to that
// exception's message (as an EngineError) rather than hiding the error that ended the work.
[[noreturn]] void rethrowAfterCleanup(const std::function<void()>& cleanup);

}  // namespace data
