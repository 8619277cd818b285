#include "platform/data/TStringField.h"

#include "platform/data/TTable.h"

namespace data {

TStringField::TStringField(TTable& dataSet, std::string componentName, std::string fieldName,
                           std::size_t size)
    : m_dataSet(dataSet),
      m_componentName(std::move(componentName)),
      m_fieldName(std::move(fieldName)),
      m_size(size) {
    m_dataSet.addField(*this);
}

std::string TStringField::asString() const {
    return m_dataSet.fieldValue(*this).value_or("");
}

bool TStringField::isNull() const {
    return m_dataSet.fieldIsNull(*this);
}

void TStringField::setAsString(std::string_view value) {
    m_dataSet.setFieldValue(*this, valueToSet(value));
}

}  // namespace data
