#pragma once
// The contract between the engine's components (TDatabase, TTable) and its drivers. A driver
// reaches one kind of store; a connection is one open database; a cursor is one open table,
// standing on one row at a time. Text crosses this boundary as Windows-1252 bytes; a null
// value is std::nullopt.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/PostCheck.h"

namespace data {

// Ordered NAME=value parameters, as the engine keeps them for a driver or an alias.
struct Param {
    std::string name;
    std::string value;
};
using ParamList = std::vector<Param>;

struct ColumnInfo {
    std::string name;      // as stored (case kept)
    bool isText = false;   // a text column a TStringField can bind to
    std::string typeName;  // the field-type name used in type-mismatch messages ("Integer", ...)
    std::size_t size = 0;  // stored size in bytes for text columns, 0 when not meaningful
};

using FieldValue = std::optional<std::string>;

// A change to one column of the row being edited.
struct ColumnChange {
    std::size_t column;  // index into TableCursor::columns()
    FieldValue value;
};

// One open table. Positions are the driver's own; the cursor always stands on a row unless the
// table is empty. Every operation raises EngineError on failure, worded with the phrases of
// Errors.h where one fits.
//
// Calls out of turn. A cursor is either browsing or editing (from a successful edit() to a
// post() or cancel()). Every driver answers a call that does not fit the cursor's state the same
// way (the rule is written once, in CursorSkeleton.h, which every driver's cursor derives from):
// it raises EngineError and changes nothing (the edit, its lock and the position stay as they
// were):
//   - next() while editing: kEditPending (the edit is neither posted nor dropped);
//   - edit() while editing: kAlreadyEditing;
//   - post() while browsing: kNotEditing;
//   - edit() on a read-only table: kTableReadOnly, then readOnlyLines(), then the row's lines
//     where the table names its rows; on an empty table: kNoCurrentRecord;
//   - value() or post() of a column that is not one of columns(): columnOutOfRange();
//   - any call but close() after close(): kTableClosed.
// Without a current row (an empty table) every driver answers the same: value() and edit()
// raise kNoCurrentRecord; next() does nothing and the cursor stays without a row; post() is out
// of turn (kNotEditing: no edit can have begun); cancel() writes nothing. hasRow() is false
// then, and after close() whether the close succeeded or failed.
// Two calls are never out of turn:
//   - cancel() while browsing writes nothing and raises nothing (a driver that keeps a lock
//     after a post, see post(), releases it);
//   - close() while editing drops the edit as cancel() does, then closes; close() of a closed
//     cursor does nothing.
// After a failure:
//   - a failed edit() (the row held by another user, or vanished) leaves the cursor browsing on
//     the same row, holding no lock;
//   - a failed post() leaves the cursor editing the row, still locked, nothing of the post
//     written: the caller may post again or cancel. Only a server that refuses the commit
//     itself ends the edit there: its transaction is rolled back, the cursor browsing;
//   - when a write the driver had already reported done cannot be completed (a failed sync of
//     the file), every later edit(), post() and next() raises kWriteFailed, and close() raises
//     too, so that the loss is never reported as success.
//
// Commit groups. A server driver given a commit group of N rows ("COMMIT GROUP", CommitGroup.h)
// keeps the per-row discipline (each edit re-reads its row under a lock before its values are
// used; each post updates the changed columns of that row by its key) but gathers the rows in one
// transaction and commits once per N posted rows or once the group is kCommitGroupAge old,
// whichever comes first, and besides:
//   - before it waits for a row another user holds: the group's rows are locked without waiting
//     (at the group's start, as many rows as it may hold in one statement, passing the held ones
//     by); when the edited row is held, the group commits, then the edit waits as with no group;
//   - at a post that changes the row's key (gives a key column another value; its UPDATE is
//     written at once, and the walk goes on after the row's new place as the store then has it);
//   - when the caller cancels (the edited row written nothing; the rows posted before stay);
//   - when the table closes.
// Until its group commits a posted row stays locked and is not durable, and its UPDATE may wait
// in the cursor to go with the group's others just before the commit. Every change of a post is
// checked before anything is sent, in a group as without one: a failure found then (a value too
// long for its column, a column out of range) leaves the edit as above, the group untouched. Any
// failure of the store during edit(), post(), next() or a commit rolls the whole group back
// (every row of it keeps its old values, none half-written), and leaves the cursor browsing with
// no lock; the rows of earlier groups stay. A cursor destroyed without close() commits nothing
// more. With the default group of 1 every post commits, as described above. The rule is written
// once, in CommitGroupProtocol.h, which both server drivers run.
class TableCursor {
  public:
    virtual ~TableCursor() = default;

    virtual const std::vector<ColumnInfo>& columns() const = 0;

    // True when the store lets this table be read only (write-protected file, no key on a
    // server, no write permission). Such a table is still opened.
    virtual bool isReadOnly() const = 0;
    // When isReadOnly(): the table ("Tabela: ...") and why it cannot be written ("Motivo: ..."),
    // the lines that follow the first line of the message of a refused edit.
    virtual std::vector<std::string> readOnlyLines() const = 0;

    // Whether a writer's open of this table is read-only (isReadOnly() of a cursor opened for
    // writing). A cursor opened read-only on request answers as a writer's open would, so that a
    // reader can predict a pass; readOnlyLines() then say why.
    virtual bool readOnlyForWriters() const { return isReadOnly(); }
    // The lines of the refusal every edit() of this table meets before its row is looked at,
    // when the table is not read-only (another program's lock files beside a Paradox table), or
    // of the failure a writer's open would meet; empty when edits may go on. Answered as for a
    // writer, as readOnlyForWriters().
    virtual std::vector<std::string> editRefusalLines() const { return {}; }

    // The exact row count, else the driver's plain count, else -1.
    virtual std::int64_t recordCount() = 0;

    // True when a read-only table is read while a writer that stopped left a change unfinished
    // in it (a Paradox table's journal with content), so some rows may be half written. A
    // driver that never reads such a table answers false.
    virtual bool holdsUnfinishedChange() const { return false; }

    // False only when the table has no row to stand on (also once it is closed).
    virtual bool hasRow() const = 0;

    // The value of a column of the current row, as last read; kNoCurrentRecord without one.
    virtual FieldValue value(std::size_t column) const = 0;

    // Re-reads the current row and locks it for writing; raises kRowHeld when another user
    // holds it (after the bounded wait) and kRowVanished when the row was deleted or moved.
    virtual void edit() = 0;

    // Writes the changed columns of the locked row, makes them durable as the driver promises,
    // releases the row and stands on the written row in its place in the table's order. A
    // driver whose lock covers more than the row (a block) may keep that lock until the cursor
    // leaves it, cancels or closes; a server driver with a commit group keeps the row locked,
    // and not yet durable, until its group commits (see "Commit groups" above).
    // Runs checkPost(changes)'s check before anything is written (a store may run it on the row
    // itself rather than on a copy) and raises every reason it finds in one error
    // (refusedPost()): then nothing was written and the row stays locked (the caller cancels).
    virtual void post(const std::vector<ColumnChange>& changes) = 0;

    // The post's store step checked without writing or locking: every reason post(changes) on
    // the current row would be refused for (PostCheck.h), while browsing or editing. post() runs
    // exactly this check before it writes and raises requireAccepted()'s error, so that a
    // reader's prediction and the pass cannot differ. Not covered: the read-only table and the
    // refusal of every edit (readOnlyForWriters(), editRefusalLines()), and what only the store
    // can tell when it is sent the row (a constraint, a trigger).
    virtual PostCheck checkPost(const std::vector<ColumnChange>& changes) const = 0;

    // Releases the lock of the current row without writing.
    virtual void cancel() = 0;

    // Moves to the following row; stays on the last row at the end.
    virtual void next() = 0;

    // Releases the table; posted rows are durable when it returns (a commit group commits).
    virtual void close() = 0;
};

// How a database is opened. Opened read-only, every table of it opens read-only whatever the
// store would allow (isReadOnly(), its edit() refused with kTableReadOnly), and the driver writes
// nothing to the store, also not on its own behalf: a Paradox table's stopped step is neither
// undone nor refused but reported (TableCursor::holdsUnfinishedChange); Firebird reads in
// read-only transactions and never starts another; ODBC sets the connection's access mode to
// read-only where the data source's driver takes it, and otherwise sends only SELECTs.
enum class OpenMode { ReadWrite, ReadOnly };

// One open database.
class Connection {
  public:
    virtual ~Connection() = default;

    // Opens a table in its default order (primary key, else stored order), standing on its
    // first row. A missing table is an EngineError naming it.
    virtual std::unique_ptr<TableCursor> openTable(const std::string& tableName) = 0;

    // Opens a table as openTable does, for a change that touches `changeableFields` only (names,
    // ASCII case ignored): a post to any other field is refused, and a driver that keeps a
    // journal of its writes (Paradox) puts back nothing outside them. A server driver writes
    // only the columns a post changes anyway, and opens as openTable.
    virtual std::unique_ptr<TableCursor> openTableToChange(
        const std::string& tableName, const std::vector<std::string>& /*changeableFields*/) {
        return openTable(tableName);
    }

    // True once the driver has seen the connection to the store end (network failure, server
    // shut down, connection killed): nothing more can be done on it, by the connection or by
    // the tables it opened. A driver sets it when it raises an error of that class.
    virtual bool isLost() const { return false; }
};

class Driver {
  public:
    virtual ~Driver() = default;

    // The engine's name of the driver: "STANDARD", "INTRBASE", "MSSQL".
    virtual std::string name() const = 0;

    // The driver's own parameter list, with its default values. Only the names in this list
    // reach connect().
    virtual ParamList defaultParams() const = 0;

    // The parameters of an alias this driver defines by itself (an ODBC data source name, for
    // one), or nullopt when it knows no such alias. Aliases of the engine's configuration are
    // looked up before this.
    virtual std::optional<ParamList> builtInAlias(const std::string& /*alias*/) {
        return std::nullopt;
    }

    // What the message of an unknown alias says of this driver's own aliases: that none has the
    // name and where the operator defines one. Empty for a driver without aliases of its own.
    virtual std::vector<std::string> unknownAliasLines() const { return {}; }

    // Refuses, with an EngineError saying where the value belongs, a parameter that the
    // engine's configuration gives this driver (`where`: "Alias: Vendas" or "Driver: MSSQL") but
    // that the store itself decides, so that it is not ignored without a word.
    virtual void checkConfiguredParams(const std::string& /*where*/,
                                       const ParamList& /*params*/) const {}

    // Opens a database. `password` is the password of the open call (never part of `params`).
    // Opened OpenMode::ReadOnly, every table it opens is read-only (see OpenMode).
    virtual std::unique_ptr<Connection> connect(const ParamList& params,
                                                const std::string& password,
                                                OpenMode mode = OpenMode::ReadWrite) = 0;
};

// Looks a parameter up by name without regard to case; nullptr when absent.
const Param* findParam(const ParamList& params, const std::string& name);

// The parameter `name` as a whole number from `lowest` to `highest`; `fallback` when absent or
// empty. Any other value raises EngineError naming the parameter, the range and `unit` ("whole
// <unit> from <lowest> to <highest>").
int wholeNumberParam(const ParamList& params, const char* name, int fallback, int lowest,
                     int highest, const std::string& unit);

}  // namespace data
