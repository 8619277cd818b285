// fuzz_document_rules: any bytes as a stored document number, through normalizarDocumento.
//
// Invariants: kind None writes nothing; a CPF is written ddd.ddd.ddd-dd from the stored value's
// 11 digits; a CNPJ is written in the 18-character mask, either from the stored value's 14
// digits or, for an alphanumeric CNPJ, from its characters upper-cased with right check digits
// (computed here from the documented weights) and not the label "CPF" or "CIC" glued to 11
// digits;
// normalizing a written form gives it back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "normalisation/DocumentRules.h"

namespace {

using normalisation::DocumentKind;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isUpperAlnum(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z');
}

// `mask`: '9' a digit, 'X' a digit or upper-case letter, anything else itself.
bool matchesMask(std::string_view text, std::string_view mask) {
    if (text.size() != mask.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool ok = mask[i] == '9'   ? isDigit(text[i])
                        : mask[i] == 'X' ? isUpperAlnum(text[i])
                                         : text[i] == mask[i];
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The text without ".", "/" and "-", ASCII letters upper-cased.
std::string candidateCharacters(std::string_view text) {
    std::string characters;
    for (const char c : text) {
        if (c != '.' && c != '/' && c != '-') {
            characters += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
    }
    return characters;
}

bool hasLetter(std::string_view text) {
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            return true;
        }
    }
    return false;
}

// The check digits of 14 CNPJ characters are right: weights 5,4,3,2,9,8,7,6,5,4,3,2 over the
// first 12 (then 6,5,... over 13), each character its ASCII code minus 48, r = sum mod 11,
// digit 0 when r < 2 else 11 - r.
bool rightCheckDigits(std::string_view characters) {
    for (const std::size_t length : {std::size_t{12}, std::size_t{13}}) {
        int sum = 0;
        int weight = int(length) - 7;  // 5 for the first digit, 6 for the second
        for (std::size_t i = 0; i < length; ++i) {
            sum += (characters[i] - '0') * weight;
            weight = weight == 2 ? 9 : weight - 1;
        }
        const int r = sum % 11;
        if (characters[length] - '0' != (r < 2 ? 0 : 11 - r)) {
            return false;
        }
    }
    return true;
}

bool isAlphanumericCandidate(std::string_view stored) {
    const std::string characters = candidateCharacters(stored);
    if (characters.size() != 14 || !hasLetter(characters)) {
        return false;
    }
    // "CPF" or "CIC" (its old name) and 11 digits is a CPF with its label in front, never a
    // candidate.
    if ((characters.starts_with("CPF") || characters.starts_with("CIC")) &&
        std::string_view(characters).substr(3).find_first_not_of("0123456789") ==
            std::string_view::npos) {
        return false;
    }
    for (std::size_t i = 0; i < 14; ++i) {
        if (!(i < 12 ? isUpperAlnum(characters[i]) : isDigit(characters[i]))) {
            return false;
        }
    }
    return true;
}

void checkWritten(std::string_view stored, const normalisation::DocumentoNormalizado& result) {
    const std::string storedText(stored);
    if (isAlphanumericCandidate(stored)) {
        const std::string characters = candidateCharacters(stored);
        if (!rightCheckDigits(characters)) {
            fuzzing::require(result.kind == DocumentKind::None,
                             "an alphanumeric CNPJ with wrong check digits was written",
                             storedText);
            return;
        }
        fuzzing::require(result.kind == DocumentKind::Cnpj,
                         "a valid alphanumeric CNPJ is not a CNPJ", storedText);
        fuzzing::require(candidateCharacters(result.written) == characters,
                         "an alphanumeric CNPJ was written with other characters", storedText);
        return;
    }
    const std::string digits = normalisation::ExtrairDigitos(stored);
    const DocumentKind expected = digits.size() == 11   ? DocumentKind::Cpf
                                  : digits.size() == 14 ? DocumentKind::Cnpj
                                                        : DocumentKind::None;
    fuzzing::require(result.kind == expected, "the kind does not follow the digit count",
                     storedText);
    if (expected != DocumentKind::None) {
        fuzzing::require(normalisation::ExtrairDigitos(result.written) == digits,
                         "the written form holds other digits", storedText);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stored(reinterpret_cast<const char*>(data), size);
    const normalisation::DocumentoNormalizado result = normalisation::normalizarDocumento(stored);
    switch (result.kind) {
        case DocumentKind::None:
            fuzzing::require(result.written.empty(), "kind None with a written form");
            break;
        case DocumentKind::Cpf:
            fuzzing::require(matchesMask(result.written, "999.999.999-99"),
                             "a CPF not in the form ddd.ddd.ddd-dd", result.written);
            fuzzing::require(normalisation::personTypeLetter(result.kind) == 'F', "CPF not 'F'");
            break;
        case DocumentKind::Cnpj:
            fuzzing::require(matchesMask(result.written, "XX.XXX.XXX/XXXX-99"),
                             "a CNPJ not in the 18-character form", result.written);
            fuzzing::require(normalisation::personTypeLetter(result.kind) == 'J', "CNPJ not 'J'");
            break;
    }
    checkWritten(stored, result);
    if (result.kind != DocumentKind::None) {
        const normalisation::DocumentoNormalizado again =
            normalisation::normalizarDocumento(result.written);
        fuzzing::require(again.kind == result.kind && again.written == result.written,
                         "normalizing a written form changes it", result.written);
    }
    return 0;
}
