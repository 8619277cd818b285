#include "platform/data/CommitGroupProtocol.h"

namespace data {

void CommitGroupProtocol::failingWith(void (CommitGroupProtocol::*onFailure)() noexcept,
                                      const std::function<void()>& work) {
    try {
        work();
    } catch (const EngineError& error) {
        // The rows of a group that the failure rolls back, to say so.
        const int rows = isGrouped() ? m_group.posted() : 0;
        (this->*onFailure)();
        throw groupPutBack(error, rows);
    }
}

void CommitGroupProtocol::run(const std::function<void()>& work) {
    failingWith(&CommitGroupProtocol::drop, work);
}

void CommitGroupProtocol::edit() {
    run([&] {
        if (isGrouped()) {
            // The group's transaction never waits: a row another user holds makes the group
            // commit first, so that its rows are not held through the wait below.
            if (!m_store.inTransaction()) {
                m_store.beginTransaction(WhenHeld::PassBy);
                m_group.begin();
                m_store.lockRowsAhead();
            }
            if (m_store.takeLockedRow() || m_store.lockCurrentRow(WhenHeld::PassBy)) {
                return;
            }
            commitGroup();
        }
        m_store.beginTransaction(WhenHeld::Wait);
        m_store.lockCurrentRow(WhenHeld::Wait);
        m_group.begin();
        m_waitedForLock = true;
    });
}

void CommitGroupProtocol::post(bool keyChanged, const std::function<void()>& write) {
    failingWith(&CommitGroupProtocol::failPost, [&] {
        write();
        m_group.rowPosted();
        if (!isGrouped() || m_waitedForLock || keyChanged || m_group.isDue()) {
            commitGroup();
        }
    });
}

void CommitGroupProtocol::cancel() {
    if (!m_store.inTransaction()) {
        return;
    }
    if (!isGrouped()) {
        m_store.rollBack();
        return;
    }
    // The rows posted before stay: the commit releases this row with nothing of it written.
    run([&] { commitGroup(); });
}

void CommitGroupProtocol::next(const std::function<void()>& move) {
    run([&] {
        if (m_store.inTransaction() && m_group.isDue()) {
            commitGroup();
        }
        move();
    });
}

void CommitGroupProtocol::close() {
    if (!m_store.inTransaction()) {
        return;
    }
    // Rows posted in a group are committed; an edit of no group ends with nothing written.
    run([&] {
        if (isGrouped()) {
            commitGroup();
        } else {
            m_store.rollBack();
        }
    });
}

void CommitGroupProtocol::commitGroup() {
    m_store.writeBatch();
    m_waitedForLock = false;
    m_store.commit();
    // After the commit, so that a failed one still counts the rows it puts back.
    m_group.end();
}

void CommitGroupProtocol::drop() noexcept {
    m_group.end();
    m_waitedForLock = false;
    m_store.rollBackQuietly();
}

void CommitGroupProtocol::failPost() noexcept {
    if (isGrouped()) {
        drop();
    }
}

}  // namespace data
