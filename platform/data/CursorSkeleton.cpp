/*
 * Checks a table cursor's state before handing each call to the store steps a derived class
 * supplies, and words the failures. An edit runs from edit(), which locks the row and sets the
 * editing flag, to post(), which checks and writes the changes, or cancel(), which drops them. The
 * flags for open, row, editing and failed write are shared by these calls, and their order of
 * testing decides which error a caller sees.
 */
#include "platform/data/CursorSkeleton.h"

namespace data {

EngineError CursorSkeleton::tableFailure(const std::string& first,
                                         const std::vector<std::string>& more) const {
    return tableError(first, tableText(), more);
}

// rowLines() may be asked only with a row, so this guard lets the failure builders serve an empty
// table too.
std::vector<std::string> CursorSkeleton::currentRowLines() const {
    return hasRow() ? rowLines() : std::vector<std::string>{};
}

EngineError CursorSkeleton::rowFailure(const std::string& first,
                                       const std::vector<std::string>& more) const {
    std::vector<std::string> lines = rowFailureLines(first);
    lines.insert(lines.end(), more.begin(), more.end());
    return EngineError(lines);
}

std::vector<std::string> CursorSkeleton::rowFailureLines(const std::string& first) const {
    std::vector<std::string> lines{first, tableLine(tableText())};
    const std::vector<std::string> row = currentRowLines();
    lines.insert(lines.end(), row.begin(), row.end());
    return lines;
}

void CursorSkeleton::failClosed() const {
    fail(kTableClosed);
}

// requireIntact() comes here for two states. A closed table raises in requireOpen(), so
// kWriteFailed is raised only while the table is open.
void CursorSkeleton::failNotIntact() const {
    requireOpen();
    fail(kWriteFailed);
}

void CursorSkeleton::failColumnOutOfRange(std::size_t column) const {
    throw columnOutOfRange(column, tableText());
}

std::vector<std::string> CursorSkeleton::readOnlyLines() const {
    std::vector<std::string> lines{tableLine(tableText())};
    const std::vector<std::string> reason = readOnlyReason();
    lines.insert(lines.end(), reason.begin(), reason.end());
    return lines;
}

std::int64_t CursorSkeleton::recordCount() {
    requireOpen();
    return countRows();
}

void CursorSkeleton::fail(const char* first) const {
    throw tableFailure(first);
}

void CursorSkeleton::failAtRow(const char* first) const {
    throw rowFailure(first);
}

void CursorSkeleton::failReadOnly() const {
    std::vector<std::string> lines = readOnlyLines();
    // readOnlyLines() already begins with the table, so the result reads: refusal, table, reason,
    // row.
    lines.insert(lines.begin(), kTableReadOnly);
    const std::vector<std::string> row = currentRowLines();
    lines.insert(lines.end(), row.begin(), row.end());
    throw EngineError(lines);
}

FieldValue CursorSkeleton::value(std::size_t column) const {
    requireOpen();
    // close() clears m_hasRow as well, so the open check has to come first or a closed table would
    // report kNoCurrentRecord.
    if (!m_hasRow) [[unlikely]] {
        fail(kNoCurrentRecord);
    }
    requireColumn(column);
    return readValue(column);
}

void CursorSkeleton::requireRowAndColumns(const std::vector<ColumnChange>& changes) const {
    requireOpen();
    if (!m_hasRow) [[unlikely]] {
        fail(kNoCurrentRecord);
    }
    for (const ColumnChange& change : changes) {
        requireColumn(change.column);
    }
}

void CursorSkeleton::placeRefusal(PostCheck& check) const {
    // A place the store filled in is kept. Both callers have run requireRowAndColumns() by now,
    // which is what permits rowLines() here.
    if (!check.accepted() && check.where.empty()) {
        check.where = {tableLine(tableText())};
        const std::vector<std::string> row = rowLines();
        check.where.insert(check.where.end(), row.begin(), row.end());
    }
}

PostCheck CursorSkeleton::checkPost(const std::vector<ColumnChange>& changes) const {
    requireRowAndColumns(changes);
    PostCheck check = checkChanges(changes);
    placeRefusal(check);
    return check;
}

void CursorSkeleton::edit() {
    requireIntact();
    if (m_editing) [[unlikely]] {
        failAtRow(kAlreadyEditing);
    }
    // Asked before the row, so an empty read-only table answers kTableReadOnly and not
    // kNoCurrentRecord.
    if (isReadOnly()) [[unlikely]] {
        failReadOnly();
    }
    refuseEditOfStore();
    if (!m_hasRow) [[unlikely]] {
        fail(kNoCurrentRecord);
    }
    lockRow();
    // Set only once lockRow() has returned: when it raises, the cursor is still browsing, which
    // matches the store holding no lock.
    m_editing = true;
}

void CursorSkeleton::post(const std::vector<ColumnChange>& changes) {
    requireIntact();
    if (!m_editing) [[unlikely]] {
        fail(kNotEditing);
    }
    requireRowAndColumns(changes);
    // Runs outside the try block, so a refusal leaves m_editing true and the caller can post again
    // or cancel.
    PostCheck check = checkChangesToWrite(changes);
    placeRefusal(check);
    requireAccepted(check);
    try {
        writeRow(changes);
    } catch (...) {
        // Only a failure of writeRow() arrives here, and the store alone knows whether its lock
        // outlived it.
        m_editing = editSurvivesFailedWrite();
        throw;
    }
    m_editing = false;
}

void CursorSkeleton::cancel() {
    // Not requireIntact(): an edit must still be droppable after a write has failed.
    requireOpen();
    m_editing = false;
    dropEdit();
}

void CursorSkeleton::next() {
    requireIntact();
    if (m_editing) [[unlikely]] {
        failAtRow(kEditPending);
    }
    if (m_hasRow) {
        moveNext();
    }
}

void CursorSkeleton::close() {
    if (!m_open) {
        return;
    }
    // The flags go first, so the cursor counts as closed even when closeStore() raises, and a
    // second close() returns at once.
    m_open = false;
    m_hasRow = false;
    m_editing = false;
    closeStore();
    // Tested after closeStore(), so a failure noted during that step counts as well.
    if (m_writeFailed) {
        // Reported when it happened; closing must not look like success all the same.
        throw tableFailure(kClosedWithChangesMissing);
    }
}

}  // namespace data
