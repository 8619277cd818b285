#pragma once
// A server store in memory below the real data::KeysetCursor, data::CursorSkeleton and
// data::CommitGroupProtocol: the committed rows another user reads, a write transaction of the
// cursor's own with the row locks it takes, rows another user holds, and a failure at any call
// of any server step. So the rules of the calls, of the walk and of the commit groups run
// without a server, in milliseconds.

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/data/KeysetCursor.h"

namespace fakeserver {

using Values = std::vector<data::FieldValue>;  // Cliente (the key), CGC, Nome

// What the store holds, shared by the cursor and the test (another user).
struct Server {
    std::map<std::string, Values> committed;  // by key
    std::set<std::string> heldByOther;        // rows another user holds
    std::set<std::string> lockedByCursor;     // rows the cursor's transaction holds
    bool inTransaction = false;
    // The server step ("begin", "lock", "lockAhead", "update", "batch", "commit", "rollBack",
    // "rowsAfter") and which of its calls (1 for the first) fails, raising "<step> failed".
    std::string failingStep;
    int failingCall = 0;
    std::map<std::string, int> calls;
    // Each UPDATE the store ran for a group, by its changed columns: the number of rows.
    std::vector<std::pair<std::vector<std::size_t>, std::size_t>> batches;
    int commits = 0;

    // Counts a call of `step`; raises when it is the one that fails.
    void call(const std::string& step);
    std::optional<std::string> cgcOf(const std::string& key) const;
};

// The table CLIENTES (Cliente, CGC, Nome) of `server`, walked in pages of `pageRows` rows.
class Cursor final : public data::KeysetCursor {
  public:
    struct Options {
        int groupRows = 1;
        bool readOnly = false;
        bool batchesUpdates = true;
        std::size_t pageRows = 2;
        // Longer than any test: a group is due when full, never by its age alone.
        std::chrono::milliseconds groupAge = std::chrono::hours(1);
    };
    Cursor(Server& server, Options options);
    ~Cursor() override;

    const std::vector<data::ColumnInfo>& columns() const override { return m_columns; }
    bool isReadOnly() const override { return m_options.readOnly; }

  private:
    std::string tableText() const override { return "CLIENTES"; }
    std::vector<std::string> rowLines() const override;
    std::vector<std::string> readOnlyReason() const override {
        return {data::reasonLine("it is a fake")};
    }
    std::int64_t countRows() override;

    std::vector<data::WalkedRow> rowsAfter(const data::WalkedRow& row) override;
    void beginTransaction(data::WhenHeld whenHeld) override;
    bool inTransaction() const override { return m_server.inTransaction; }
    void commitTransaction() override;
    void rollBack() override;
    void abandonTransaction() noexcept override;
    bool lockRow(data::WalkedRow& row, data::WhenHeld whenHeld) override;
    std::vector<data::WalkedRow> lockRowsFrom(const data::WalkedRow& row) override;
    data::WalkedRow updateRow(const data::WalkedRow& row,
                              const data::ChangedColumns& changed) override;
    bool batchesUpdates() const override { return m_options.batchesUpdates; }
    void updateRows(const std::vector<std::size_t>& columns,
                    const std::vector<const data::PendingUpdate*>& rows) override;
    void releaseStatements() noexcept override {}

    // The rows as the cursor's transaction sees them, else as committed.
    std::map<std::string, Values>& rows();
    void apply(const std::string& key, const data::ChangedColumns& changed);
    void endTransaction() noexcept;

    Server& m_server;
    Options m_options;
    std::vector<data::ColumnInfo> m_columns;
    std::optional<std::map<std::string, Values>> m_working;  // the transaction's rows
};

data::WalkedRow walked(const Values& values);

}  // namespace fakeserver
