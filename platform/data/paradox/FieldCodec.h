#pragma once
// What the driver knows about field values: the width each field type takes in a record, the
// type names reported to the components, the code page of a table's text, and the alpha
// field encoding (NUL-padded bytes in the table's code page, first byte 0 = null).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/Driver.h"

namespace paradox {

constexpr std::uint8_t kAlphaType = 0x01;

// The type name the components use in their messages ("String", "Integer", ...); nullopt for a
// type code the driver does not know.
std::optional<std::string> typeName(std::uint8_t typeCode);

// Bytes a field takes in a record: the size byte, except for BCD (always 17, the size byte
// holds the number of decimals).
std::size_t recordWidth(std::uint8_t typeCode, std::uint8_t sizeByte);

// Tables of Paradox 3.0 and 3.5 do not record their code page. The DOS installations these
// tables come from (Brazilian sites) used code page 850, the DOS Latin-1 page; for ASCII
// text the choice does not matter.
constexpr int kUndeclaredCodePage = 850;

// Whether the driver reads tables of `codePage`: those platform/text converts (437, 850, 1252)
// character by character, and other single-byte pages whose lower half is ASCII, whose text is
// then read and written as ASCII only.
bool isConvertedCodePage(int codePage);
// The line of a refusal that names the code pages handled.
std::string handledCodePages();

// Alpha fields of one table: decoding to Windows-1252 and encoding from it through two 256-entry
// maps built once (characters without a Windows-1252 form read as '?'; encoding checks every
// character exactly). Comparing and encoding allocate nothing: a pass calls them for every row.
class AlphaCodec {
  public:
    // `codePage` must be one isConvertedCodePage() accepts.
    explicit AlphaCodec(int codePage);

    int codePage() const { return m_codePage; }

    // The value stored in `bytes` (the whole field): nullopt when the first byte is 0, else
    // the bytes up to the first NUL, converted to Windows-1252.
    data::FieldValue decode(std::string_view bytes) const;

    // Whether `bytes` (the whole field) read back as `value`: decode(bytes) == value, without
    // building the decoded value.
    bool readsAs(std::string_view bytes, const data::FieldValue& value) const;

    // Writes the field bytes for `value` into `field` (the whole field, `width` bytes),
    // zero-padded. nullopt or "" give all zeros. Raises EngineError (naming `fieldName`) for a
    // value that does not fit, holds a NUL, or holds a character the code page cannot store;
    // `field` may then hold part of the value.
    void encodeInto(const data::FieldValue& value, char* field, std::size_t width,
                    const std::string& fieldName) const;

    // Converts a name stored in the table (a field name) to Windows-1252.
    std::string decodeName(std::string_view bytes) const;

  private:
    static constexpr std::int16_t kNoForm = -1;

    int m_codePage;
    std::array<char, 256> m_toCp1252{};
    std::array<std::int16_t, 256> m_fromCp1252{};  // the stored byte, or kNoForm
};

}  // namespace paradox
