#pragma once
// A stored field as the site's ERP shows it, for the messages that name a row by its key: an
// operator finds client 113826 by that number, not by the bytes 80 01 BC A2.

#include <string>
#include <string_view>

#include "platform/data/paradox/FieldCodec.h"
#include "platform/data/paradox/Header.h"

namespace paradox {

// The value of `field` stored in `bytes` (the whole field), shown as a Brazilian office reads
// it: alpha in single quotes; short, long and autoincrement integers in decimal; numbers and
// money with a decimal comma (money with two decimals); dates dd/mm/aaaa, times hh:mm:ss,
// timestamps both; logical Verdadeiro or Falso; an empty field as data::kNoValue. A type with
// no shown form (BCD, bytes, blobs) is given as its stored bytes in hexadecimal.
std::string shownValue(const FieldDescriptor& field, std::string_view bytes,
                       const AlphaCodec& codec);

}  // namespace paradox
