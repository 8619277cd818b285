#pragma once
// One open Paradox table: the driver's TableCursor. The invariants it keeps are listed at the
// top of ParadoxDriver.cpp.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/CursorSkeleton.h"
#include "platform/data/files/File.h"
#include "platform/data/files/Journal.h"
#include "platform/data/files/RowLock.h"
#include "platform/data/paradox/BlockChain.h"
#include "platform/data/paradox/FieldCodec.h"
#include "platform/data/paradox/Header.h"
#include "platform/data/paradox/ParadoxDriver.h"
#include "platform/data/paradox/TableFamily.h"
#include "platform/data/paradox/TableLayout.h"

namespace paradox {

class Table final : public data::CursorSkeleton {
  public:
    // Finds, validates and opens `tableName` in `directory`, standing on its first row.
    // `options` say what edit() locks and how long it waits for it; opened
    // data::OpenMode::ReadOnly, the table only reads (J12). A post may change only
    // `changeableFields` (names, ASCII case ignored; none named: every field W3 allows), and the
    // journal puts back nothing else (J8).
    Table(const std::string& directory, const std::string& tableName, DriverOptions options,
          data::OpenMode mode, const std::vector<std::string>& changeableFields = {});
    ~Table() override;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::vector<data::ColumnInfo>& columns() const override { return m_columns; }
    bool isReadOnly() const override { return !m_writable; }
    // A writer whose open would fail never comes to a read-only table: editRefusalLines() says
    // how it fails.
    bool readOnlyForWriters() const override {
        return m_readOnlyForWriters && m_writerOpenFailure.empty();
    }
    std::vector<std::string> editRefusalLines() const override;
    bool holdsUnfinishedChange() const override { return m_unfinishedStep; }

  private:
    // The table's family, its file opened, and whether that file may be written.
    struct OpenedTable;
    static OpenedTable openTable(const std::string& directory, const std::string& tableName,
                                 bool readOnly);
    Table(OpenedTable table, const std::string& directory, const std::string& tableName,
          DriverOptions options, data::OpenMode mode,
          const std::vector<std::string>& changeableFields);

    // data::CursorSkeleton
    // The table's file name for messages, in the program's text.
    std::string tableText() const override;
    // The row's key values ("Chave: ..."), or its record number in an unkeyed table.
    std::vector<std::string> rowLines() const override;
    std::vector<std::string> readOnlyReason() const override;
    std::int64_t countRows() override { return m_header.recordCount; }
    data::FieldValue readValue(std::size_t column) const override;
    // While the original engine's programs may be in, nothing is written (P3); nor under a
    // header that contradicts its file.
    void refuseEditOfStore() const override;
    // The changes applied to a copy of the current record.
    data::PostCheck checkChanges(const std::vector<data::ColumnChange>& changes) const override;
    // The changes applied to the current record in the block, its bytes before them kept in
    // m_record and put back when the check refuses.
    data::PostCheck checkChangesToWrite(const std::vector<data::ColumnChange>& changes) override;
    void lockRow() override;
    // Notes the record as checkChangesToWrite() made it.
    void writeRow(const std::vector<data::ColumnChange>& changes) override;
    // A refused post keeps the lock; a failed commit (row scope) has set it aside.
    bool editSurvivesFailedWrite() const override { return m_lockHeld; }
    void dropEdit() override;
    void moveNext() override;
    void closeStore() override;
    std::uint64_t recordOffset() const;
    std::string_view currentRecord() const;
    char* currentRecordBytes();
    // Reads block m_chain[position] into `buffer`; returns its records (0 for an emptied one).
    std::uint16_t loadBlock(std::size_t position, std::vector<char>& buffer) const;
    // Stands on the first record of the first non-empty block from `position` on; false
    // (position unchanged) when there is none.
    bool enterBlockFrom(std::size_t position);
    // The lock edit() takes for the current row, as the lock scope defines it.
    files::LockRange lockRangeOfCurrentRow() const;
    // Re-reads what the lock just taken covers (the current record, or the whole block) and
    // checks the current row is still the one the cursor stands on.
    void rereadLockedRows();
    void releaseLock();
    // Gives up the current lock: kept (until its rows' step commits) when rows were posted
    // under it, released otherwise.
    void setLockAside();
    [[noreturn]] void failRowMoved();
    // The post's check (W3): puts the current record's bytes after `changes` into `record` (the
    // current record's bytes, or a copy of them) and says every reason the post is refused for;
    // `record` is to be written only when accepted, and may then hold some of the changes.
    data::PostCheck checkChanges(const std::vector<data::ColumnChange>& changes,
                                 char* record) const;
    // The current row for messages: its key values, or its record number in an unkeyed table.
    std::string describeCurrentRow() const;
    // Adds to the step the bytes of the current record that m_record changes, field by field.
    void addChangedRanges(std::uint64_t recordStart);
    // Puts the step in the table through the journal and releases the locks set aside; a
    // failure leaves the table refusing further changes. The original engine's lock files are
    // looked for first: one found, the step writes nothing (P3).
    void commitStep();
    // The lines of a stopped pass that say what the table holds: the rows whose change was
    // kept, the last of them, and that the next press starts again from the first row.
    std::vector<std::string> whatTheTableHolds() const;
    // What the operator can do about a stopped step that a read-only open cannot undo.
    std::vector<std::string> howToUndoAStoppedStep() const;
    // A row for messages: its key values, or its record number in an unkeyed table (record
    // `recordIndex` of block m_chain[chainPosition]).
    std::string describeRow(std::string_view record, std::size_t chainPosition,
                            std::size_t recordIndex) const;
    void releaseLocksSetAside();
    TableFamily m_family;
    bool m_writable;  // the file opened for writing and its header not write-protected
    bool m_readOnlyForWriters = false;             // what a writer's open finds (W7)
    std::vector<std::string> m_writerOpenFailure;  // read-only option: how a writer's open fails
    bool m_originalEngineIn = false;  // their lock files are in the directory: nothing is written
    bool m_readOnlyOpen = false;      // opened data::OpenMode::ReadOnly (J12)
    // Where the header contradicts the file (blocks in use, block count, block size), read as it
    // stands and never written: the header's field that disagrees, and how.
    std::string m_headerContradiction;
    bool m_unfinishedStep = false;  // opened read-only: the journal has content
    std::optional<files::File> m_file;
    Header m_header;
    AlphaCodec m_codec;
    std::vector<data::ColumnInfo> m_columns;
    std::vector<std::string> m_indexOf;  // per field: an index holding it, or ""
    std::vector<bool> m_named;           // per field: among the fields a change may touch
    std::vector<ChainBlock> m_chain;
    TableLayout m_layout;
    std::string m_directory;
    std::string m_tableName;
    DriverOptions m_options;

    std::size_t m_chainPosition = 0;
    std::size_t m_recordIndex = 0;
    std::uint16_t m_blockRecords = 0;
    std::vector<char> m_block;  // the current block: 6-byte header, then its records
    std::vector<char> m_spare;  // reused for reads, so that moving on never allocates

    bool m_lockHeld = false;  // m_lock is held (with block scope, also after a post)
    files::LockRange m_lock;
    bool m_postedUnderLock = false;  // a row was posted since m_lock was taken
    // Locks kept until the step holding their rows commits.
    std::vector<files::LockRange> m_setAside;

    std::optional<files::Journal> m_journal;
    files::JournalStep m_step;               // rows posted and not yet in the table
    std::uint64_t m_stepRecord = kNoRecord;  // the record posted last in the step, by offset
    std::size_t m_stepRecordRanges = 0;      // where its ranges start in m_step
    // Its bytes before the step; since a post never changes a key field, also the row that
    // messages name as the last posted: that record, once a post of the step succeeded.
    std::string m_stepRecordBefore;
    std::string m_record;                  // the record being posted, as it was before
    mutable std::string m_checkedRecord;   // checkChanges()'s copy of the current record, reused
    std::vector<files::RecordRun> m_runs;  // the changed runs of the record being posted
    std::size_t m_lastPostedPosition = 0;  // the record posted last: its block's place in the chain
    std::size_t m_lastPostedIndex = 0;     // and its place in the block
    std::size_t m_stepRows = 0;            // rows posted in the step
    std::uint64_t m_rowsKept = 0;          // rows posted in the steps put in the table
    std::string m_lastKept;                // the last of them (its key fields), for messages
    std::size_t m_lastKeptPosition = 0;
    std::size_t m_lastKeptIndex = 0;

    static constexpr std::uint64_t kNoRecord = ~std::uint64_t(0);
};

}  // namespace paradox
