#pragma once
// The commit-group protocol of the server drivers, written once: the rule is Driver.h's ("Commit
// groups"); CommitGroupProtocol follows it, and each server driver's cursor gives it the few
// steps that speak to its store (GroupStore). A cursor without a group (a group of one row) runs
// through it too: each post commits, each cancel rolls back.

#include <functional>
#include <map>
#include <utility>

#include "platform/data/CommitGroup.h"

namespace data {

// What a lock does on a row another user holds.
enum class WhenHeld {
    Wait,    // waits, as long as the lock timeout lets it, then raises kRowHeld
    PassBy,  // gives up at once, with no error, holding what it held before
};

// The steps of a server driver's cursor that the protocol runs. Each raises EngineError on a
// failure of the store.
class GroupStore {
  public:
    virtual ~GroupStore() = default;

    // True while a write transaction is open.
    virtual bool inTransaction() const = 0;
    // Begins the write transaction; its locks do on a held row as `whenHeld` says.
    virtual void beginTransaction(WhenHeld whenHeld) = 0;
    // Locks and re-reads, in the open transaction and without waiting, as many rows as the
    // group may hold from the current row on, passing by the ones another user holds; keeps them
    // for takeLockedRow() until the transaction ends.
    virtual void lockRowsAhead() = 0;
    // Stands on the current row as lockRowsAhead() read it; false when it did not read it.
    virtual bool takeLockedRow() = 0;
    // Re-reads the current row with a lock in the open transaction. With WhenHeld::PassBy a row
    // another user holds gives false.
    virtual bool lockCurrentRow(WhenHeld whenHeld) = 0;
    // Sends the UPDATEs of the group's posts that wait for its commit.
    virtual void writeBatch() = 0;
    // Commits the open transaction, if any (on failure it is rolled back, and over), and forgets
    // the rows it locked ahead.
    virtual void commit() = 0;
    // Rolls the open transaction back; raises when the store cannot (the transaction is over
    // either way).
    virtual void rollBack() = 0;
    // After a failure: rolls the open transaction back whatever the store answers, and forgets
    // the rows locked ahead and the UPDATEs that wait.
    virtual void rollBackQuietly() noexcept = 0;
};

// The rows a group locked ahead of the cursor (GroupStore::lockRowsAhead()), by key, until an
// edit takes one or the transaction ends.
template <typename Key, typename Row>
class RowsLockedAhead {
  public:
    void add(Key key, Row row) { m_rows.emplace(std::move(key), std::move(row)); }
    // Moves the row of `key` into `row`; false when none was locked ahead.
    bool take(const Key& key, Row& row) {
        const auto found = m_rows.find(key);
        if (found == m_rows.end()) {
            return false;
        }
        row = std::move(found->second);
        m_rows.erase(found);
        return true;
    }
    void clear() { m_rows.clear(); }

  private:
    std::map<Key, Row> m_rows;
};

// The state of a cursor's commit group, and the order of the store's steps in each call of the
// cursor (Driver.h, "Commit groups"). The cursor (CursorSkeleton.h) keeps whether it is editing
// and calls in only in turn: edit() while browsing, post() while editing. Every failure raised
// through here rolls the group back, with groupPutBack()'s line when the group held posted rows;
// an edit survives a failed post only while the store's transaction is still open (no group,
// the UPDATE refused).
class CommitGroupProtocol {
  public:
    // `rows`: the commit group (1: every post commits); `age`: as CommitGroup's.
    CommitGroupProtocol(GroupStore& store, int rows,
                        std::chrono::milliseconds age = kCommitGroupAge)
        : m_store(store), m_group(rows, age) {}
    CommitGroupProtocol(const CommitGroupProtocol&) = delete;
    CommitGroupProtocol& operator=(const CommitGroupProtocol&) = delete;

    bool isGrouped() const { return m_group.isGrouped(); }
    // The greatest number of rows a group holds.
    int groupRows() const { return m_group.rows(); }
    // True when a post's UPDATE may wait in the cursor for the group's commit, to go with the
    // group's others: in a group, unless the post changes the key.
    bool batches(bool keyChanged) const { return isGrouped() && !keyChanged; }

    // Locks the current row for an edit: from the group's rows locked ahead, else alone without
    // waiting; a row another user holds makes the group commit, then waits.
    void edit();
    // Runs `write` (the row's UPDATE, sent or left waiting for the batch), ends the edit and
    // commits when the group is due, or at once when the post changed the row's key (so that
    // the walk, which goes on after the row's new place, reads the rows as written). On failure a
    // group is rolled back; without a group the edit goes on unless the commit itself failed.
    void post(bool keyChanged, const std::function<void()>& write);
    // Ends the edit with nothing of its row written; a group commits the rows posted before.
    void cancel();
    // Before the cursor moves on: commits a group that is due, then runs `move`.
    void next(const std::function<void()>& move);
    // The table closes: a group commits, an edit of no group is rolled back.
    void close();
    // Runs `work`; a failure of it rolls the group back, as every failure here does.
    void run(const std::function<void()>& work);

  private:
    void commitGroup();
    // Rolls everything back and leaves the cursor browsing.
    void drop() noexcept;
    // After a failed post: a group is dropped; without one the transaction stays for the edit
    // to go on (unless the commit itself failed, which ended it).
    void failPost() noexcept;
    // Runs `work`; on failure runs `onFailure` and raises the error with groupPutBack()'s line.
    void failingWith(void (CommitGroupProtocol::*onFailure)() noexcept,
                     const std::function<void()>& work);

    GroupStore& m_store;
    CommitGroup m_group;
    // The transaction began with a wait for a held row: it commits at its post.
    bool m_waitedForLock = false;
};

}  // namespace data
