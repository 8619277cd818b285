#pragma once
// One open table of a Firebird database.
//
// Walking: a table with a key (see TableSchema) is read in pages of rows in key order, each page
// the rows after the last key of the one before ("keyset" pages), in a read-committed read-only
// transaction that lasts as long as the table is open. The cursor keeps each row's key in the
// server's own binary form, so the next page, the re-read of an edit and the update address
// exactly that row. After a post the next row is the one after the written row's key: when the
// post changed the key, the rest of the page is dropped and the walk goes on after the new key.
// A table without a key is read once, in stored order, and opens read-only. A table of a
// database opened read-only (data::OpenMode) is walked the same way and never starts a
// transaction other than the read-only one.
//
// Writing: edit starts a read-committed transaction that waits at most the lock timeout for a
// row another transaction holds, and re-reads the row WITH LOCK; post updates the changed
// columns by key, reads the row back (RETURNING) and commits, which releases the lock; cancel
// rolls back. Posted rows are committed, so they are durable when post returns.
//
// The walk, the rules of the calls and the commit groups are data::KeysetCursor's (KeysetCursor.h,
// CommitGroupProtocol.h; the rule: Driver.h, "Commit groups"). What is Firebird's own: the group's
// transaction never waits; its rows ahead are locked in one statement (FIRST n ... WITH LOCK),
// which fails whole on a held row, so that then each row is locked alone; the waiting UPDATEs go in
// EXECUTE BLOCKs of up to kBlockRows UPDATEs each (one per set of changed columns), which count the
// rows they change. The SQL text lives in Sql.h.

#include "platform/data/KeysetCursor.h"
#include "platform/data/interbase/Attachment.h"
#include "platform/data/interbase/FbApi.h"
#include "platform/data/interbase/Message.h"
#include "platform/data/interbase/Sql.h"
#include "platform/data/interbase/TableSchema.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace interbase {

class InterbaseCursor final : public data::KeysetCursor {
  public:
    // Rows fetched per keyset page.
    static constexpr int kPageRows = 500;
    // UPDATEs per EXECUTE BLOCK of a group (its text stays well within the 64 KB a statement
    // may have).
    static constexpr std::size_t kBlockRows = 50;

    InterbaseCursor(std::shared_ptr<Attachment> attachment, const std::string& tableName);

    const std::vector<data::ColumnInfo>& columns() const override { return m_schema.columns; }
    bool isReadOnly() const override { return m_readOnly; }
    bool readOnlyForWriters() const override;

  private:
    using Row = data::WalkedRow;
    // A prepared statement with the message its rows come back in.
    struct Query {
        std::unique_ptr<Statement> statement;
        std::unique_ptr<Message> output;
    };

    // The steps of the constructor: a table without a key is read once; one with a key is
    // walked by keyset pages. Each gives the first rows.
    std::vector<Row> openScan();
    std::vector<Row> prepareWalk();

    Query prepare(const std::string& sql);
    Row rowFrom(const Message& output) const;
    Message keyInput(const Query& query, const std::vector<std::size_t>& keyParams) const;
    void bindKey(Message& input, const std::vector<std::size_t>& keyParams, std::size_t firstParam,
                 const std::vector<std::string>& key) const;
    std::vector<Row> fetchAll(Query& query, Message* input, const Transaction& transaction);
    Query& updateFor(const std::vector<std::size_t>& columns);
    // The types of an UPDATE's parameters for one row, added to `types`: each changed value as a
    // VARCHAR of the column's character set (from `base`, the statement's own parameters, at the
    // same places), then the key columns as the walk reads them.
    void appendParameterTypes(Firebird::IMessageMetadata* base, const data::ChangedColumns& changed,
                              std::vector<FieldType>& types) const;
    // Runs `work`, raising a Firebird error as an engine error (through the attachment, which
    // notes a lost connection).
    template <typename Work>
    void onServer(Work work);

    // data::CursorSkeleton
    std::string tableText() const override { return m_schema.name; }
    // "Chave: ..." with the key's values; none for a table without a key.
    std::vector<std::string> rowLines() const override;
    std::vector<std::string> readOnlyReason() const override;
    std::int64_t countRows() override;
    data::FieldValue readValue(std::size_t column) const override;

    // data::KeysetCursor: the walk.
    std::vector<Row> rowsAfter(const Row& row) override;
    void releaseStatements() noexcept override;
    void endReading() override;
    // Each call's round trips bounded by the statement timeout (and an edit's by the lock wait).
    void bounded(bool waitsForLock, const std::function<void()>& call) override;

    // data::KeysetCursor: the write transaction.
    bool inTransaction() const override { return static_cast<bool>(m_writeTransaction); }
    void beginTransaction(data::WhenHeld whenHeld) override;
    void commitTransaction() override;
    void rollBack() override { m_writeTransaction.rollback(); }
    void abandonTransaction() noexcept override { m_writeTransaction.rollback(); }

    // data::KeysetCursor: the locks. One statement locks the rows ahead; when it meets a held
    // row it fails whole, and none is taken.
    bool lockRow(Row& row, data::WhenHeld whenHeld) override;
    std::vector<Row> lockRowsFrom(const Row& row) override;

    // data::KeysetCursor: the writes. A group's UPDATEs go in EXECUTE BLOCKs.
    void addRefusals(const std::vector<data::ColumnChange>& changes,
                     data::PostCheck& check) const override;
    Row updateRow(const Row& row, const data::ChangedColumns& changed) override;
    bool batchesUpdates() const override { return true; }
    void updateRows(const std::vector<std::size_t>& columns,
                    const std::vector<const data::PendingUpdate*>& rows) override;
    // One EXECUTE BLOCK updating `columns` of each of `rows` by its key.
    void writeBlock(const std::vector<std::size_t>& columns,
                    const std::vector<const data::PendingUpdate*>& rows);
    Query& blockFor(const std::vector<std::size_t>& columns, std::size_t rows);

    std::shared_ptr<Attachment> m_attachment;
    TableSchema m_schema;
    std::vector<std::string> m_keyNames;
    bool m_readOnly = true;
    std::optional<TableSql> m_sql;

    Transaction m_readTransaction;
    Query m_firstPage;
    Query m_nextPage;
    Query m_lockRow;
    Query m_lockRows;  // a group's rows, from a key on
    std::optional<Message> m_nextPageInput;
    std::optional<Message> m_lockRowInput;
    std::optional<Message> m_lockRowsInput;
    std::vector<std::size_t> m_nextPageParams;  // key column of each parameter
    std::vector<std::size_t> m_allKeyParams;    // 0, 1, ... one per key column
    std::map<std::vector<std::size_t>, Query> m_updates;
    Query m_scan;  // tables without a key
    Cursor m_scanCursor;

    // Open while editing, and while a group holds posted rows.
    Transaction m_writeTransaction;
    // The blocks, prepared on first use, by their changed columns and number of rows.
    std::map<std::pair<std::vector<std::size_t>, std::size_t>, Query> m_blocks;
};

}  // namespace interbase
