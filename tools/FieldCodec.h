#pragma once
// Values of record fields as text: UTF-8 cells to the stored bytes (table maker) and back
// (dumper). Null is the empty cell both ways; alpha text is converted to and from the table's
// code page with the platform's code page tables.

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/Header.h"

namespace tools {

// A cell a field cannot hold: a character outside the code page, a value too long, a number
// out of range, a malformed date. The message names the fault, not the field.
class ValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Whether the table maker can write a field of this type (A, S, I, +, N, $, L, D, T).
bool canEncode(char type);

// Writes a cell into the field's bytes (out, field.recordBytes() long, all zero on entry).
// The empty cell is null and leaves them zero. Throws ValueError.
void encodeValue(const FieldDescriptor& field, std::string_view utf8, int codePage,
                 std::span<unsigned char> out);

// The field's value as UTF-8 text; the empty string for null. Alpha bytes are read in codePage.
// Numbers print in their shortest exact form, D as YYYY-MM-DD, T as HH:MM:SS[.mmm], @ as
// "YYYY-MM-DD HH:MM:SS[.mmm]", L as true/false, # and Y as 0x followed by hex digits, blobs as
// <memo>, <blob>, <formatted memo>, <OLE> or <graphic>.
std::string decodeValue(const FieldDescriptor& field, std::span<const unsigned char> bytes,
                        int codePage);

}  // namespace tools
