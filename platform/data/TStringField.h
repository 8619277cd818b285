#pragma once
// A persistent text field of a table component, bound to a column by name when its table
// opens.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class TTable;

class TStringField {
  public:
    // Registers the field with its table. `componentName` names it ("TClientesCGC"),
    // `fieldName` is the column it binds to, `size` the characters a written value is cut to;
    // a `readOnly` field is never written (setReadOnly).
    TStringField(TTable& dataSet, std::string componentName, std::string fieldName,
                 std::size_t size, bool readOnly = false);
    TStringField(const TStringField&) = delete;
    TStringField& operator=(const TStringField&) = delete;

    const std::string& componentName() const { return m_componentName; }
    const std::string& fieldName() const { return m_fieldName; }
    std::size_t size() const { return m_size; }
    TTable& dataSet() const { return m_dataSet; }

    // The value of the current row, whole as stored, in Windows-1252; null reads as "".
    std::string asString() const;
    bool isNull() const;
    // Sets the value of the row being edited, valueToSet(value); raises when not editing, and
    // when the field is read-only (readOnlyLines()).
    void setAsString(std::string_view value);
    // What setAsString(value) sets: `value` cut to size().
    std::string valueToSet(std::string_view value) const { return std::string(cut(value)); }
    // The lines of the error setAsString() raises for a read-only field.
    std::vector<std::string> readOnlyLines() const;

    // A read-only field is read and never written: its table opens for a change of the other
    // fields only (Connection::openTableToChange).
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

  private:
    friend class TTable;
    std::string_view cut(std::string_view value) const { return value.substr(0, m_size); }
    TTable& m_dataSet;
    std::size_t m_place = 0;  // its place among its table's fields
    std::string m_componentName;
    std::string m_fieldName;
    std::size_t m_size;
    bool m_readOnly = false;
};

}  // namespace data
