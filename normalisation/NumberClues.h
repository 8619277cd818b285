#pragma once
// What a stored document number tells beyond the pass's rule, for the register report only: the
// pass never acts on it, and the report never offers to write it. Leading zeros a number lost on
// its way through a spreadsheet or a numeric column, a placeholder typed where the number was
// not known, and a word in its place (a marker such as "ISENTO", or a foreign client). Pure;
// texts are Windows-1252 bytes.

#include <string_view>
#include <vector>

#include "normalisation/DocumentRules.h"

namespace normalisation {

// The documents `stored` becomes once its lost leading zeros are put back, each with right check
// digits: a value of digits alone (blanks, ".", "/" and "-" allowed around them) of 9 or 10
// digits read as a CPF, of 9, 10, 12 or 13 digits read as a CNPJ (11 digits are a CPF to the
// pass). Both readings when both hold (the CPF first); none for a placeholder (isPlaceholder).
std::vector<DocumentoNormalizado> withLeadingZerosRestored(std::string_view stored);

// Whether `stored` is a placeholder: a value of digits alone (as above) whose digits are all the
// same ("000.000.000-00", "1"), or whose digits are one of the well-known sequences
// ("123.456.789-09", "12345678900", "01234567890", "98765432100", "12.345.678/0001-95"...).
bool isPlaceholder(std::string_view stored);

enum class WordInPlace {
    None,
    Marker,   // a word saying there is no number: ISENTO, NÃO INFORMADO, SEM CPF, ...
    Foreign,  // a foreign client: EXTERIOR, ESTRANGEIRO, EX, PASSAPORTE, ...
};

// The word `stored` holds in place of a number, compared without case or accents and with
// punctuation read as blanks: one of the lists' phrases as whole words of the value; a word of
// three letters or less ("EX", "EXT", "NI"), everyday syllables of names, only as the value's
// first word, followed by digits alone.
WordInPlace wordInPlace(std::string_view stored);

}  // namespace normalisation
