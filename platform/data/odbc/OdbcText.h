#pragma once
// Text conversions at the ODBC boundary. Every text crosses it as UTF-16: values (SQL_C_WCHAR),
// statement texts, catalog names, messages and the login (the wide "W" calls, which are also the
// only ones the Windows edition's driver manager has), so the driver's client encoding never
// matters. Inside the driver, statement texts and catalog names are UTF-8; values and messages
// are Windows-1252, the program's own text.

#include <sql.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace odbc {

using WideText = std::vector<SQLWCHAR>;

// Windows-1252 text as UTF-16 code units (no terminator). Every byte has a code point, so this
// never fails.
WideText cp1252ToWide(std::string_view cp1252);

// UTF-16 code units as Windows-1252. A character Windows-1252 cannot hold becomes '?', as the
// Windows conversion functions do when reading; an unpaired surrogate likewise.
std::string wideToCp1252(const SQLWCHAR* units, std::size_t count);

// UTF-8 text as UTF-16 code units, followed by a terminating zero (for the calls that take
// SQL_NTS). Bytes that are not valid UTF-8 are taken as Windows-1252 characters.
WideText utf8ToWide(std::string_view utf8);

// Windows-1252 text as UTF-16 code units followed by a terminating zero.
WideText cp1252ToWideZ(std::string_view cp1252);

// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string wideToUtf8(const SQLWCHAR* units, std::size_t count);

// Bytes a driver gave for a name or a message, as Windows-1252: UTF-8 when they are valid UTF-8
// (lossy for characters Windows-1252 lacks), else taken to be Windows-1252 already.
std::string driverTextToCp1252(std::string_view bytes);

// Compares two Windows-1252 names without regard to case (ASCII and the Latin-1 letters).
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace odbc
