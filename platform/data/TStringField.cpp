#include "platform/data/TStringField.h"

#include <string>
#include <vector>

#include "platform/data/Errors.h"
#include "platform/data/TTable.h"

namespace data {

TStringField::TStringField(TTable& dataSet, std::string componentName, std::string fieldName,
                           std::size_t size, bool readOnly)
    : m_dataSet(dataSet),
      m_componentName(std::move(componentName)),
      m_fieldName(std::move(fieldName)),
      m_size(size),
      m_readOnly(readOnly) {
    m_dataSet.addField(*this);
}

std::string TStringField::asString() const {
    return m_dataSet.fieldValue(*this).value_or("");
}

bool TStringField::isNull() const {
    return m_dataSet.fieldIsNull(*this);
}

std::vector<std::string> TStringField::readOnlyLines() const {
    return {m_dataSet.componentName() + ": " + fieldIsReadOnly(m_fieldName),
            kReadOnlyFieldWhatToDo};
}

void TStringField::setAsString(std::string_view value) {
    if (m_readOnly) {
        throw EngineError(readOnlyLines());
    }
    m_dataSet.setFieldText(*this, cut(value));
}

}  // namespace data
