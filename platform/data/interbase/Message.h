#pragma once
// A message buffer laid out by IMessageMetadata: the input parameters or the output columns of a
// statement. Text arrives as the attachment's character set (WIN1252) bytes; values of other
// types are read through a VARCHAR coercion (see coercedOutput) or copied as raw bytes, so that
// a key read from one statement binds exactly to a parameter of another.

#include "platform/data/Driver.h"
#include "platform/data/interbase/FbApi.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace interbase {

// The type of one field of a message.
struct FieldType {
    unsigned type = 0;  // SQL_TEXT, SQL_VARYING, ... without the nullable bit
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
};

FieldType fieldType(Firebird::IMessageMetadata* metadata, unsigned index);

// A copy of `base` with each field's type replaced by `types` (one per field).
Ref<Firebird::IMessageMetadata> retyped(Firebird::IMessageMetadata* base,
                                        const std::vector<FieldType>& types);

// The output metadata of a statement with every field that is neither text nor a blob turned
// into a VARCHAR the server fills with the value's text, except the last `nativeTail` fields,
// which keep their own type (the key columns, copied raw into later statements).
Ref<Firebird::IMessageMetadata> coercedOutput(Firebird::IStatement* statement,
                                              unsigned nativeTail = 0);

// The input metadata of a statement with every parameter a VARCHAR of the given byte length.
Ref<Firebird::IMessageMetadata> textInput(Firebird::IStatement* statement,
                                          const std::vector<unsigned>& lengths);

class Message {
  public:
    explicit Message(Ref<Firebird::IMessageMetadata> metadata);

    Firebird::IMessageMetadata* metadata() const { return m_metadata.get(); }
    void* data() { return m_buffer.data(); }
    std::size_t count() const { return m_fields.size(); }
    const FieldType& type(std::size_t index) const { return m_fields[index].type; }

    bool isNull(std::size_t index) const;
    // The text of a CHAR or VARCHAR field; nullopt when null.
    data::FieldValue text(std::size_t index) const;
    // Sets a VARCHAR field, or null; the text must fit the field's length.
    void setText(std::size_t index, const data::FieldValue& value);

    // The field's bytes as laid out in the message (a VARCHAR with its length word and its
    // whole capacity), for copying into a field of the same type; setRaw copies them in and
    // marks the field not null (what it copies are keys, never null).
    std::string raw(std::size_t index) const;
    void setRaw(std::size_t index, std::string_view bytes);

  private:
    struct Field {
        FieldType type;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };
    unsigned char* at(unsigned offset);
    const unsigned char* at(unsigned offset) const;

    Ref<Firebird::IMessageMetadata> m_metadata;
    std::vector<Field> m_fields;
    std::vector<std::max_align_t> m_buffer;
};

}  // namespace interbase
