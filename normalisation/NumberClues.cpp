#include "normalisation/NumberClues.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "normalisation/AlphanumericCnpj.h"
#include "normalisation/CheckDigits.h"

namespace normalisation {
namespace {

constexpr std::size_t kCpfLength = 11;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of a value of digits alone (blanks and the masks' separators around them); nullopt
// for a value holding anything else, or no digit.
std::optional<std::string> digitsAlone(std::string_view stored) {
    std::string digits;
    for (const char c : stored) {
        if (isDigit(c)) {
            digits += c;
        } else if (c != ' ' && c != '.' && c != '/' && c != '-') {
            return std::nullopt;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    return digits;
}

constexpr std::array<std::string_view, 9> kSequences = {
    "12345678909", "12345678900",    "01234567890",    "98765432100",    "01234567891",
    "12345678901", "12345678000195", "12345678901234", "01234567890123",
};

// The letter a Windows-1252 byte stands for without its accent, upper-cased; other bytes as they
// are, lower-case ASCII upper-cased.
char foldedLetter(unsigned char c) {
    // From 0xC0: ÀÁÂÃÄÅÆÇ ÈÉÊË ÌÍÎÏ ÐÑ ÒÓÔÕÖ× ØÙÚÛÜÝÞß, then the same in lower case.
    static constexpr std::string_view kFolded = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPS";
    if (c >= 0xC0) {
        return kFolded[(c - 0xC0) % 32];
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<char>(c - 'a' + 'A');
    }
    return static_cast<char>(c);
}

bool isWordCharacter(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z');
}

// The value's words, folded: letters and digits, everything else a separator.
std::vector<std::string> foldedWords(std::string_view stored) {
    std::vector<std::string> words(1);
    for (const char c : stored) {
        const char folded = foldedLetter(static_cast<unsigned char>(c));
        if (isWordCharacter(folded)) {
            words.back() += folded;
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty()) {
        words.pop_back();
    }
    return words;
}

struct Phrase {
    std::string_view words;  // folded, one blank between words
    WordInPlace kind;
};

constexpr std::array<Phrase, 24> kPhrases = {{
    {"ISENTO", WordInPlace::Marker},
    {"ISENTA", WordInPlace::Marker},
    {"NAO INFORMADO", WordInPlace::Marker},
    {"NAO INFORMADA", WordInPlace::Marker},
    {"NAO INFORMOU", WordInPlace::Marker},
    {"NAO POSSUI", WordInPlace::Marker},
    {"NAO TEM", WordInPlace::Marker},
    {"NAO CONTRIBUINTE", WordInPlace::Marker},
    {"SEM CPF", WordInPlace::Marker},
    {"SEM CNPJ", WordInPlace::Marker},
    {"SEM DOCUMENTO", WordInPlace::Marker},
    {"SEM NUMERO", WordInPlace::Marker},
    {"CONSUMIDOR FINAL", WordInPlace::Marker},
    {"DESCONHECIDO", WordInPlace::Marker},
    {"NI", WordInPlace::Marker},
    {"EXTERIOR", WordInPlace::Foreign},
    {"ESTRANGEIRO", WordInPlace::Foreign},
    {"ESTRANGEIRA", WordInPlace::Foreign},
    {"EXPORTACAO", WordInPlace::Foreign},
    {"PASSAPORTE", WordInPlace::Foreign},
    {"FOREIGN", WordInPlace::Foreign},
    {"FOREIGNER", WordInPlace::Foreign},
    {"EX", WordInPlace::Foreign},
    {"EXT", WordInPlace::Foreign},
}};

std::vector<std::string_view> splitPhrase(std::string_view phrase) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= phrase.size();) {
        const std::size_t end = std::min(phrase.find(' ', at), phrase.size());
        words.push_back(phrase.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

bool holdsPhrase(const std::vector<std::string>& words, std::string_view phrase) {
    const std::vector<std::string_view> wanted = splitPhrase(phrase);
    if (phrase.size() <= 3) {
        // Short words are everyday syllables of names: only the first word, digits after it.
        return !words.empty() && words.front() == phrase &&
               std::all_of(words.begin() + 1, words.end(), [](const std::string& word) {
                   return std::ranges::all_of(word, isDigit);
               });
    }
    for (std::size_t at = 0; at + wanted.size() <= words.size(); ++at) {
        if (std::equal(wanted.begin(), wanted.end(), words.begin() + std::ptrdiff_t(at))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isPlaceholder(std::string_view stored) {
    // Every row's number comes here: a first look that allocates nothing.
    char first = 0;
    bool allSame = true;
    for (const char c : stored) {
        if (isDigit(c)) {
            first = first ? first : c;
            allSame = allSame && c == first;
        } else if (c != ' ' && c != '.' && c != '/' && c != '-') {
            return false;
        }
    }
    if (first == 0) {
        return false;
    }
    if (allSame) {
        return true;
    }
    std::array<char, kCnpjLength> digits{};
    std::size_t count = 0;
    for (const char c : stored) {
        if (isDigit(c)) {
            if (count == digits.size()) {
                return false;  // longer than any sequence
            }
            digits[count++] = c;
        }
    }
    return std::ranges::find(kSequences, std::string_view(digits.data(), count)) !=
           kSequences.end();
}

std::vector<DocumentoNormalizado> withLeadingZerosRestored(std::string_view stored) {
    std::vector<DocumentoNormalizado> readings;
    const std::optional<std::string> digits = digitsAlone(stored);
    // 11 digits are a CPF to the pass: no zero is missing from them.
    if (!digits || digits->size() < 9 || digits->size() > 13 || digits->size() == kCpfLength ||
        isPlaceholder(stored)) {
        return readings;
    }
    if (digits->size() <= 10) {
        const std::string cpf = std::string(kCpfLength - digits->size(), '0') + *digits;
        if (hasValidCpfCheckDigits(cpf)) {
            readings.push_back(FormatarDocumento(cpf));
        }
    }
    const std::string cnpj = std::string(kCnpjLength - digits->size(), '0') + *digits;
    if (hasValidCnpjDigits(cnpj)) {
        readings.push_back(FormatarDocumento(cnpj));
    }
    return readings;
}

WordInPlace wordInPlace(std::string_view stored) {
    // Every row's number comes here: one without a letter is no word, found without allocating.
    const bool hasLetter = std::ranges::any_of(stored, [](char c) {
        const char folded = foldedLetter(static_cast<unsigned char>(c));
        return folded >= 'A' && folded <= 'Z';
    });
    if (!hasLetter) {
        return WordInPlace::None;
    }
    const std::vector<std::string> words = foldedWords(stored);
    for (const Phrase& phrase : kPhrases) {
        if (holdsPhrase(words, phrase.words)) {
            return phrase.kind;
        }
    }
    return WordInPlace::None;
}

}  // namespace normalisation
