#pragma once
// The connection layer's texts for the operator, in Portuguese, in one place (Windows-1252).

#include <string>

namespace connection::texts {

// The first two lines of the error for a kind that matches none; `accepted` lists the kinds.
inline std::string unknownKind(const std::string& kind, const std::string& accepted) {
    return "O tipo de conex\xE3o '" + kind +
           "' n\xE3o \xE9 conhecido.\nValores aceitos: " + accepted +
           ", escritos exatamente assim, com as mai\xFAsculas";
}

}  // namespace connection::texts
