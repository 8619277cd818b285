#pragma once
// The SQL text the driver sends. Identifiers are always quoted (Firebird keeps the case of a
// quoted name); values never appear in the text: every value is a parameter.

#include <string>
#include <vector>

namespace interbase {

// "name" with embedded double quotes doubled.
std::string quoteIdentifier(const std::string& name);

// "a", "b", "c"
std::string columnList(const std::vector<std::string>& names);

// Each name quoted: the key columns for the keyset conditions (platform/data/KeysetPaging.h).
std::vector<std::string> quotedNames(const std::vector<std::string>& names);

}  // namespace interbase
