#include "platform/profile/ProfileTexts.h"

namespace profile::texts {

std::string cannotRead(const std::string& file, const std::string& why) {
    return "N\xE3o foi poss\xEDvel ler o arquivo '" + file + "': " + why;
}

std::string severalMatches(const std::string& file, const std::string& names) {
    return "V\xE1rios arquivos correspondem ao nome '" + file +
           "' sem distin\xE7\xE3o de mai\xFAsculas e min\xFAsculas: " + names +
           ". Deixe s\xF3 um deles, com o nome exato '" + file + "'.";
}

std::string keyLine(const std::string& key, const std::string& section) {
    return "Chave: " + key + ", se\xE7\xE3o [" + section + "]";
}

std::string sectionLine(const std::string& section) {
    return "Se\xE7\xE3o: [" + section + "]";
}

std::string fileLine(const std::string& file) {
    return "Arquivo: " + file;
}

std::string tooLarge(std::size_t kibibytes) {
    return "\xE9 maior que " + std::to_string(kibibytes) +
           " KiB, e nenhum arquivo de configura\xE7\xE3o \xE9 desse tamanho";
}

std::string savedAsOtherForm(const std::string& form) {
    return "est\xE1 salvo como " + form + "; salve-o como texto ANSI (Windows-1252)";
}

}  // namespace profile::texts
