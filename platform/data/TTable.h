#pragma once
// The table component: one table of a database, reached through the database's name, read and
// written one row at a time through its persistent fields.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Driver.h"

namespace data {

class TStringField;
class TDatabase;

enum class DataSetState { Inactive, Browse, Edit };

// A field's value as a pass sets it between edit() and post() (TStringField::setAsString).
struct FieldSetting {
    TStringField* field;
    std::string_view value;
};

// Why edit() and post() of a row would be refused (TTable::refusalOfPost).
struct PostRefusal {
    std::string message;               // the error's text, as edit() or post() would raise it
    std::vector<std::string> reasons;  // the first line of each reason, in the message's order
    bool wholeTable = false;           // met at every row's edit, before the row is looked at
};

class TTable {
  public:
    // `componentName` prefixes the component's own checks ("TClientes: ...").
    explicit TTable(std::string componentName);
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const std::string& componentName() const { return m_componentName; }
    const std::string& databaseName() const { return m_databaseName; }
    void setDatabaseName(std::string name);
    const std::string& tableName() const { return m_tableName; }
    void setTableName(std::string name);

    const std::vector<TStringField*>& fields() const { return m_fields; }

    DataSetState state() const { return m_state; }
    bool active() const { return m_state != DataSetState::Inactive; }

    // Connects the database if needed, opens the table in its default order, binds the
    // persistent fields and stands on the first row. Does nothing when already open.
    void open();
    // Cancels a pending edit and releases the table; the database stays connected.
    // When an operation fails because the connection to the store has ended, the table is
    // released and its database disconnected; the next open() connects again.
    void close();

    // The engine's exact count, else its plain count, else -1.
    std::int64_t recordCount();

    // True when the open table is read while a stopped writer's change is unfinished in it
    // (TableCursor::holdsUnfinishedChange): some rows may be half written.
    bool holdsUnfinishedChange();

    // Re-reads and locks the current row; nothing when already editing.
    void edit();
    // Writes the row back (also when nothing changed) and releases its lock.
    void post();
    // Drops the pending changes and releases the row's lock.
    void cancel();
    // Moves to the following row (posting a pending edit first); stays on the last row.
    void next();

    // What edit(), setAsString() of each of `settings` and post() of the current row would be
    // refused with, found without editing, locking or writing: the read-only table, the refusal
    // of every edit, then the post's own check (TableCursor::checkPost), the one the post runs;
    // nullopt when they would be accepted or there is no row. A table opened read-only on
    // request answers as a writer's open would. While browsing.
    std::optional<PostRefusal> refusalOfPost(std::span<const FieldSetting> settings) const;

  private:
    friend class TStringField;
    friend class TDatabase;
    // Drops the table without reporting anything (a pending edit's lock is released by the
    // driver); for destructors, where nothing can be reported.
    void release() noexcept;
    // Runs `call` on the database's connection or cursor; when it raises and the connection
    // has ended, the database drops it (releasing this table) before the error goes on as it
    // came.
    template <typename Call>
    decltype(auto) guarded(TDatabase& database, Call&& call);
    void addField(TStringField& field);
    std::size_t boundColumn(const TStringField& field) const;
    FieldValue fieldValue(const TStringField& field) const;
    bool fieldIsNull(const TStringField& field) const;
    // Sets the field's text in the row being edited, taken in place.
    void setFieldText(const TStringField& field, std::string_view text);
    [[noreturn]] void fail(const std::string& text) const;
    // The message of an edit() of a read-only table.
    std::string readOnlyMessage() const;
    void requireActive() const;

    std::string m_componentName;
    std::string m_databaseName;
    std::string m_tableName;
    std::vector<TStringField*> m_fields;
    std::vector<std::size_t> m_columnOfField;  // parallel to m_fields, set on open
    TDatabase* m_database = nullptr;           // while open
    std::unique_ptr<TableCursor> m_cursor;
    DataSetState m_state = DataSetState::Inactive;
    // While editing, per bound field: whether it reads as the row holds it or has been set.
    enum class EditedField : unsigned char { AsRead, Set };
    std::vector<FieldValue> m_editBuffer;  // parallel to m_fields while editing: the values set
    std::vector<EditedField> m_edited;     // parallel to m_fields while editing
    std::vector<ColumnChange> m_changes;   // reused by post(), so that it never allocates
};

}  // namespace data
