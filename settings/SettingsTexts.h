#pragma once
// The settings layer's texts for the operator, in Portuguese, in one place (Windows-1252).

#include <string>

namespace settings::texts {

// After the conversion error of SenhaCriptografada: what the key holds. `marker` is the value
// for no password, `kindKey` the key of the connection kind.
inline std::string whatThePasswordKeyHolds(const std::string& marker, const std::string& kindKey) {
    return "A chave guarda cada caractere da senha como tr\xEAs algarismos decimais (abc \xE9 "
           "097098099), ou " +
           marker + " para nenhuma senha; ela \xE9 lida seja qual for o valor de " + kindKey;
}

}  // namespace settings::texts
