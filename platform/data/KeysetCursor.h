#pragma once
// The cursor of a server driver, written once: a table with a key is walked in keyset pages
// (KeysetPaging.h), each page the rows after the last key of the one before, and its edits run
// through the commit-group protocol (CommitGroupProtocol.h). It owns the page of rows the cursor
// stands in, the re-seek after a post that changed the row's key (the rest of the page is
// dropped and the walk goes on after the row's new place), the rule that decides the key changed
// (by value: a key column written with its own value changes nothing), and the UPDATEs of a
// group that wait for its commit, gathered by their changed columns. A driver supplies the SQL
// and its parameters through the server steps below.
//
// A table without a key is read in its stored order and opens read-only.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/ColumnChanges.h"
#include "platform/data/CommitGroupProtocol.h"
#include "platform/data/CursorSkeleton.h"

namespace data {

// A row as the walk keeps it.
struct WalkedRow {
    std::vector<FieldValue> values;  // one per column
    std::vector<std::string> key;    // the key, one per key column, in the store's own form
};

// A post of a commit group whose UPDATE waits for the group's commit: the row's key as locked
// and its changed columns.
struct PendingUpdate {
    std::vector<std::string> key;
    ChangedColumns changed;
};

class KeysetCursor : public CursorSkeleton, private GroupStore {
  protected:
    KeysetCursor() = default;

    // Called once by the driver's constructor, its columns known, before any other call: the
    // table's key columns in key order (none: a table read once, read-only), the commit group
    // (1: every post commits; `groupAge` as CommitGroup's) and the first rows in the walk's
    // order.
    void startWalk(std::vector<std::size_t> keyColumns, int groupRows,
                   std::vector<WalkedRow> firstRows,
                   std::chrono::milliseconds groupAge = kCommitGroupAge);
    // The row the cursor stands on (hasRow()).
    const WalkedRow& currentRow() const { return m_page[m_pos]; }
    // The greatest number of rows a commit group holds.
    int groupRows() const { return m_protocol ? m_protocol->groupRows() : 1; }

    // The server steps. Each raises EngineError on a failure of the store.
    // The rows after `row` in the walk's order, the next page; none at the end.
    virtual std::vector<WalkedRow> rowsAfter(const WalkedRow& row) = 0;
    // Begins the write transaction; its locks do on a held row as `whenHeld` says.
    virtual void beginTransaction(WhenHeld whenHeld) override = 0;
    virtual bool inTransaction() const override = 0;
    // Commits the open write transaction (on failure it is rolled back, and over).
    virtual void commitTransaction() = 0;
    // Rolls the open transaction back; raises when the store cannot (it is over either way).
    virtual void rollBack() override = 0;
    // Rolls the open transaction back whatever the store answers.
    virtual void abandonTransaction() noexcept = 0;
    // Re-reads `row` with a lock in the open transaction into `row`: kRowVanished when it is
    // gone, kRowHeld when another user holds it past the wait; with WhenHeld::PassBy a held row
    // gives false.
    virtual bool lockRow(WalkedRow& row, WhenHeld whenHeld) = 0;
    // Locks and re-reads, without waiting, up to groupRows() rows from `row` on in key order,
    // passing by the held ones (or none, when the store's statement fails whole on one).
    virtual std::vector<WalkedRow> lockRowsFrom(const WalkedRow& row) = 0;
    // Adds to `check` the reasons the driver cannot write `changes` for, beyond a text too long
    // for its column. Nothing by default.
    virtual void addRefusals(const std::vector<ColumnChange>& /*changes*/,
                             PostCheck& /*check*/) const {}
    // Updates the changed columns of `row` by its key now; the row as the store then has it.
    virtual WalkedRow updateRow(const WalkedRow& row, const ChangedColumns& changed) = 0;
    // True when a group's UPDATEs may wait and go together (updateRows()).
    virtual bool batchesUpdates() const = 0;
    // Updates `columns` of each of `rows` by its key.
    virtual void updateRows(const std::vector<std::size_t>& columns,
                            const std::vector<const PendingUpdate*>& rows) = 0;
    // Releases the statements (the table closes; the write transaction is over).
    virtual void releaseStatements() noexcept = 0;
    // Then ends what the table's reading holds on the server. Nothing by default.
    virtual void endReading() {}
    // Runs one call of the cursor that may go to the server; `waitsForLock` when it may wait for
    // a row another user holds. A driver bounds the call here; by default it just runs.
    virtual void bounded(bool waitsForLock, const std::function<void()>& call);

  private:
    // CursorSkeleton
    FieldValue readValue(std::size_t column) const override { return currentRow().values[column]; }
    void lockRow() final;
    void writeRow(const std::vector<ColumnChange>& changes) final;
    // A text longer than its column's size in the catalog, and addRefusals().
    PostCheck checkChanges(const std::vector<ColumnChange>& changes) const final;
    bool editSurvivesFailedWrite() const final { return inTransaction(); }
    void dropEdit() final;
    void moveNext() final;
    void closeStore() final;

    // GroupStore
    void lockRowsAhead() final;
    bool takeLockedRow() final;
    bool lockCurrentRow(WhenHeld whenHeld) final { return lockRow(m_page[m_pos], whenHeld); }
    void writeBatch() final;
    void commit() final;
    void rollBackQuietly() noexcept final;

    // True when `changed` gives a key column a value other than the current row's.
    bool changesKey(const ChangedColumns& changed) const;

    std::vector<std::size_t> m_keyColumns;
    std::optional<CommitGroupProtocol> m_protocol;
    std::vector<WalkedRow> m_page;
    std::size_t m_pos = 0;
    RowsLockedAhead<std::vector<std::string>, WalkedRow> m_rowsAhead;
    std::vector<PendingUpdate> m_pending;
};

}  // namespace data
