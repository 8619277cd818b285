/*
 * Joins the cursor's calls to the commit-group protocol, and the protocol's callbacks to the
 * driver's server steps. Edits, posts and moves enter through bounded() and run inside m_protocol,
 * which reaches back through the GroupStore methods to lock, write and commit. They share the page
 * and its position, the updates awaiting a commit and the rows locked ahead. startWalk() must come
 * first, since it creates the protocol that the other calls dereference.
 */
#include "platform/data/KeysetCursor.h"

#include <map>
#include <utility>

namespace data {

void KeysetCursor::startWalk(std::vector<std::size_t> keyColumns, int groupRows,
                             std::vector<WalkedRow> firstRows, std::chrono::milliseconds groupAge) {
    m_keyColumns = std::move(keyColumns);
    // GroupStore is a private base, so the conversion has to be made here, inside the class.
    m_protocol.emplace(static_cast<GroupStore&>(*this), groupRows, groupAge);
    m_page = std::move(firstRows);
    m_pos = 0;
    opened(!m_page.empty());
}

void KeysetCursor::bounded(bool /*waitsForLock*/, const std::function<void()>& call) {
    call();
}

bool KeysetCursor::changesKey(const ChangedColumns& changed) const {
    for (const std::size_t column : m_keyColumns) {
        const auto found = changed.find(column);
        if (found != changed.end() && found->second != currentRow().values[column]) {
            return true;
        }
    }
    return false;
}

void KeysetCursor::lockRow() {
    bounded(true, [&] { m_protocol->edit(); });
}

PostCheck KeysetCursor::checkChanges(const std::vector<ColumnChange>& changes) const {
    PostCheck check = checkColumnSizes(columns(), changes, tableText(), rowLines());
    addRefusals(changes, check);
    return check;
}

void KeysetCursor::writeRow(const std::vector<ColumnChange>& changes) {
    const ChangedColumns changed = byColumn(changes);
    // Decided before the write, while the page still holds the old values to compare with.
    const bool keyChanged = changesKey(changed);
    bounded(false, [&] {
        std::optional<WalkedRow> written;
        m_protocol->post(keyChanged, [&] {
            if (changed.empty()) {
                return;
            }
            // Nothing is sent yet: the update is queued under the row's key, and the page's new
            // row is put together here from the old values and the changed ones.
            if (m_protocol->batches(keyChanged) && batchesUpdates()) {
                m_pending.push_back({currentRow().key, changed});
                written = currentRow();
                for (const auto& [column, value] : changed) {
                    written->values[column] = value;
                }
            } else {
                written = updateRow(currentRow(), changed);
            }
        });
        if (!written) {
            return;
        }
        // With keys 1, 2, 3 on the page and 2 changed to 9, the page becomes just 9 and the next
        // move asks for the rows after 9.
        if (keyChanged) {
            // The row moved in the key order: the walk goes on after its new place.
            m_page.assign(1, std::move(*written));
            m_pos = 0;
        } else {
            m_page[m_pos] = std::move(*written);
        }
    });
}

void KeysetCursor::dropEdit() {
    bounded(false, [&] { m_protocol->cancel(); });
}

void KeysetCursor::moveNext() {
    bounded(false, [&] {
        m_protocol->next([&] {
            if (m_pos + 1 < m_page.size()) {
                ++m_pos;
                return;
            }
            // Fetched into a separate vector because currentRow() lies in m_page. When nothing
            // follows, page and position stay on the last row.
            std::vector<WalkedRow> page = rowsAfter(currentRow());
            if (!page.empty()) {
                m_page = std::move(page);
                m_pos = 0;
            }
        });
    });
}

void KeysetCursor::closeStore() {
    bounded(false, [&] {
        try {
            m_protocol->close();
        } catch (const EngineError&) {
            // The page and the statements go even when closing fails; the error then passes on.
            m_page.clear();
            releaseStatements();
            throw;
        }
        m_page.clear();
        releaseStatements();
        endReading();
    });
}

void KeysetCursor::lockRowsAhead() {
    for (WalkedRow& row : lockRowsFrom(currentRow())) {
        // Copied in its own statement: argument order is unspecified, so the row might be moved
        // from before its key was read.
        std::vector<std::string> key = row.key;
        m_rowsAhead.add(std::move(key), std::move(row));
    }
}

bool KeysetCursor::takeLockedRow() {
    return m_rowsAhead.take(currentRow().key, m_page[m_pos]);
}

void KeysetCursor::writeBatch() {
    // One call per set of changed columns: updates of {2}, {2, 5} and {2} make two calls, the
    // first set with two rows. The pointers lead into m_pending, so it is cleared after the calls.
    std::map<std::vector<std::size_t>, std::vector<const PendingUpdate*>> byColumns;
    for (const PendingUpdate& update : m_pending) {
        std::vector<std::size_t> columns;
        for (const auto& entry : update.changed) {
            columns.push_back(entry.first);
        }
        byColumns[columns].push_back(&update);
    }
    for (const auto& [columns, rows] : byColumns) {
        updateRows(columns, rows);
    }
    m_pending.clear();
}

void KeysetCursor::commit() {
    // The rows read ahead count on locks that end with the transaction, so they are dropped before
    // it does.
    m_rowsAhead.clear();
    if (inTransaction()) {
        commitTransaction();
    }
}

void KeysetCursor::rollBackQuietly() noexcept {
    // Queued updates and locked rows belong to the transaction being given up; left behind, they
    // would leak into the next group.
    m_pending.clear();
    m_rowsAhead.clear();
    abandonTransaction();
}

}  // namespace data
