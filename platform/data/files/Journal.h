#pragma once
// The rollback journal that keeps every row of a table whole whatever stops a change: a kill, a
// crash, a power cut, a full disk or an I/O error. Its file lies beside the table
// (CAD_CLIENTES.DB-journal; not a Paradox name, so the original engine ignores it). It knows the
// table only through JournaledTable.h. The order
// of its writes and syncs is the one of rules J1 to J6 in ParadoxDriver.cpp ("The journal"); what
// binds it to its table, and how its file is opened, are rules J7 to J11. Its bytes are laid out
// in JournalFormat.h.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/files/JournalStep.h"
#include "platform/data/files/JournaledTable.h"

namespace files {

class File;
struct StoredJournal;
struct StoredRange;

class Journal {
  public:
    // The journal `path` in `directory` of the table open as `table`, laid out as `layout`
    // says (both must outlive the journal). Waits up to `lockWait` for another Tavelin process
    // that is committing a step of the same table.
    Journal(File& table, std::string directory, std::string path, const JournaledTable& layout,
            std::chrono::milliseconds lockWait);

    const std::string& path() const { return m_path; }

    // Puts `step` in the table (rules J1 to J4). On a failure once the journal is durable, the
    // table's ranges are put back from the journal at once; if that fails too the journal stays
    // for the next open. Raises the failure either way.
    void commit(const JournalStep& step);

    // Table open for writing: undoes the step of a process that stopped before its commit (a
    // hot journal, rule J5), if there is one and it belongs to the table as it is (J7 to J11);
    // anything else under the journal's name is refused and left as it is.
    void recover();

    // Table open read-only: raises when a stopped process left a step that only an open for
    // writing can undo (the rows may be half written), with `whatToDo` as the message's last
    // lines; and, as recover() does, when the file under the journal's name is not one to undo.
    void refuseIfUnfinished(const std::vector<std::string>& whatToDo) const;

    // At close of a table open for writing: removes the journal file when no step is in it and
    // no other process is committing one (rule J6). A journal the directory does not let us
    // remove stays: empty, it is harmless.
    void removeIfIdle();

  private:
    class LockGuard;
    // The file under the journal's name, opened without following a link and checked to be a
    // plain file with one name (J10); nothing when there is none.
    std::optional<File> openExisting(bool forWriting) const;
    // What `journal` holds (read into m_content, which the ranges point into); raises unless
    // it is torn or a step that may be put back into the table as it is now (J7 to J9, J11).
    StoredJournal examine(const File& journal) const;
    void requireApplicable(const StoredJournal& stored) const;
    void requireSameTable(const StoredJournal& stored) const;
    std::map<std::uint64_t, std::vector<RecordRun>> requireInsideChangeableFields(
        const StoredJournal& stored) const;
    void requireSameRows(const StoredJournal& stored,
                         const std::map<std::uint64_t, std::vector<RecordRun>>& runsOf) const;
    // Undoes `stored`, read from `journal` (J5), and empties the file.
    void undo(const StoredJournal& stored, File& journal);
    std::map<std::uint64_t, std::vector<const StoredRange*>> rangesByRecord(
        const StoredJournal& stored) const;
    void putBackDifferingBytes(const StoredRange& range, const std::string& current);
    [[noreturn]] void refuse(const std::string& what, const std::string& reason) const;

    File& m_table;
    std::string m_directory;
    std::string m_path;
    const JournaledTable& m_layout;
    std::chrono::milliseconds m_lockWait;
    std::uint64_t m_nonce;
    std::vector<char> m_buffer;  // reused for the journal's bytes
    mutable std::vector<char> m_content;
};

}  // namespace files
