#pragma once
// The part of every driver's cursor that is the same whatever the store: the browsing and
// editing state, Driver.h's answer to each call out of turn (a closed table, an edit already
// begun, a post with none, a read-only table, no current row, a table that lost a write), the
// one text of each of those failures, and the table and row lines of its messages. A driver
// derives from it and supplies the store's steps below; each step is called only in turn (the
// table open, and editing or browsing as the step says).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/Driver.h"
#include "platform/data/Errors.h"
#include "platform/data/PostCheck.h"

namespace data {

class CursorSkeleton : public TableCursor {
  public:
    std::vector<std::string> readOnlyLines() const final;
    std::int64_t recordCount() final;
    bool hasRow() const final { return m_hasRow; }
    FieldValue value(std::size_t column) const final;
    // Requires a row and every column in range, then asks the store (checkChanges()); the
    // check's `where` is the table and the row unless the store said otherwise.
    PostCheck checkPost(const std::vector<ColumnChange>& changes) const final;
    void edit() final;
    void post(const std::vector<ColumnChange>& changes) final;
    void cancel() final;
    void next() final;
    void close() final;

  protected:
    CursorSkeleton() = default;

    // The table as messages name it ("Table: ..." follows the first line).
    virtual std::string tableText() const = 0;
    // The current row as messages name it, the lines after "Table: ..."; asked only with a row.
    // The one place a driver says how its rows are named.
    virtual std::vector<std::string> rowLines() const = 0;
    // The lines that say why a read-only table cannot be written (reasonLine(), what to do).
    virtual std::vector<std::string> readOnlyReason() const = 0;

    // Called once by the driver's constructor, with its columns known: whether the table has a
    // row to stand on (moving on never leaves it without one; only close() does).
    void opened(bool hasRow) {
        m_columnCount = columns().size();
        m_hasRow = hasRow;
    }

    // The store's steps.
    virtual std::int64_t countRows() = 0;
    // The value of a column of the current row (the column in range, a row there).
    virtual FieldValue readValue(std::size_t column) const = 0;
    // Raises when the store refuses every edit for a reason of its own, before the row is
    // looked at (another program's lock files in a Paradox directory). Nothing by default.
    virtual void refuseEditOfStore() const {}
    // Re-reads the current row under a lock. On failure the store holds no lock for it.
    virtual void lockRow() = 0;
    // Every reason the store refuses `changes` of the current row for (PostCheck.h), found
    // without writing or locking; a row there, the columns in range.
    virtual PostCheck checkChanges(const std::vector<ColumnChange>& changes) const = 0;
    // The check post() runs on the locked row: checkChanges()'s answer, found the same way. A
    // store may keep what the check made of the row for the writeRow() that follows an
    // accepted check; a refused one leaves the row as it was.
    virtual PostCheck checkChangesToWrite(const std::vector<ColumnChange>& changes) {
        return checkChanges(changes);
    }
    // Writes the changes (accepted by checkChangesToWrite()) of the locked row and stands on the
    // row as written.
    virtual void writeRow(const std::vector<ColumnChange>& changes) = 0;
    // After writeRow() failed: true when the edit goes on (nothing written, the row still
    // locked), false when the failure ended it (the store holds no lock for it).
    virtual bool editSurvivesFailedWrite() const = 0;
    // Ends an edit with nothing of its row written, or, while browsing, releases what a driver
    // keeps after a post (see Driver.h's post()).
    virtual void dropEdit() = 0;
    // Moves to the following row, a row there; stays on the last row at the end.
    virtual void moveNext() = 0;
    // Releases the table, an edit dropped first as dropEdit() does: every resource goes, also
    // when this raises (posted rows not durable).
    virtual void closeStore() = 0;

    // A write the store had reported done could not be completed: from now on every edit(),
    // post() and next() raises kWriteFailed, and close() raises too.
    void noteWriteFailed() { m_writeFailed = true; }
    bool writeHasFailed() const { return m_writeFailed; }

    // An EngineError of this table: `first`, "Table: ...", `more`.
    EngineError tableFailure(const std::string& first,
                             const std::vector<std::string>& more = {}) const;
    // The same with the current row's lines (none without a row) before `more`.
    EngineError rowFailure(const std::string& first,
                           const std::vector<std::string>& more = {}) const;
    // The lines of rowFailure(first), for an error the store words further.
    std::vector<std::string> rowFailureLines(const std::string& first) const;
    // Raises columnOutOfRange() unless `column` is one of columns().
    void requireColumn(std::size_t column) const {
        if (column >= m_columnCount) [[unlikely]] {
            failColumnOutOfRange(column);
        }
    }

  private:
    std::vector<std::string> currentRowLines() const;
    // checkPost()'s checks of the call, before the store is asked, and its `where`, after.
    void requireRowAndColumns(const std::vector<ColumnChange>& changes) const;
    void placeRefusal(PostCheck& check) const;
    // The checks of every call run for each row of a pass: inline, their failures out of line.
    void requireOpen() const {
        if (!m_open) [[unlikely]] {
            failClosed();
        }
    }
    // requireOpen(), and refuses to go on once a write to the table has failed.
    void requireIntact() const {
        if (!m_open || m_writeFailed) [[unlikely]] {
            failNotIntact();
        }
    }
    [[noreturn]] void failClosed() const;
    [[noreturn]] void failNotIntact() const;
    [[noreturn]] void failColumnOutOfRange(std::size_t column) const;
    // tableFailure(first), rowFailure(first) and the refused edit of a read-only table, raised.
    [[noreturn]] void fail(const char* first) const;
    [[noreturn]] void failAtRow(const char* first) const;
    [[noreturn]] void failReadOnly() const;

    bool m_open = true;
    bool m_hasRow = false;
    std::size_t m_columnCount = 0;
    bool m_editing = false;
    bool m_writeFailed = false;
};

}  // namespace data
