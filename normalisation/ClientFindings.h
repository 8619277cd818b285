#pragma once
// What the register report says of one client: what the pass would do to its row, why it would
// leave a number as stored, and what stays wrong once it has run. Pure: the row's stored values
// in (Windows-1252 bytes, nullopt for null), the findings out.

#include <optional>
#include <string>
#include <vector>

#include "normalisation/NumberClues.h"
#include "normalisation/RowRule.h"

namespace normalisation {

// The one category of a client's row.
enum class RowCategory {
    RewrittenAsCpf,               // the pass changes the row (its "CGC", its "Tipo" or both)
    RewrittenAsCnpj,              // ... an all-digit CNPJ
    RewrittenAsAlphanumericCnpj,  // ... an alphanumeric CNPJ
    AlreadyStandard,              // a document the pass recognises and leaves byte for byte
    LeftAsStored,                 // no document the pass recognises: see LeftReason
};

// Why the pass leaves a "CGC" as stored.
enum class LeftReason {
    None,                          // not left: a document is recognised
    Empty,                         // null, or only blanks
    NotElevenOrFourteenDigits,     // neither 11 nor 14 digits
    AlphanumericWrongCheckDigits,  // the alphanumeric CNPJ shape, wrong check digits
};

// A "Tipo" that does not fit the recognised document. The pass never changes a filled "Tipo".
enum class TipoFinding {
    None,
    FOnCnpj,    // "F" (an individual) on a CNPJ
    JOnCpf,     // "J" (a company) on a CPF
    BlankOnly,  // only blanks: not null, so the pass leaves it
};

// The check digits of the number, as far as they are checked.
enum class CheckDigitsFinding {
    NotChecked,  // no document: nothing to check
    Right,
    Wrong,  // also the alphanumeric CNPJ shape the pass leaves for its wrong check digits
};

// What a person should look at in a number the pass leaves or writes, beyond its check digits.
enum class Observation {
    None,
    Placeholder,  // all digits the same, or a well-known sequence (isPlaceholder)
    Marker,       // a word in place of a number (wordInPlace)
    Foreign,      // a foreign client (wordInPlace)
};

struct ClientFindings {
    RowCategory category = RowCategory::LeftAsStored;
    LeftReason reason = LeftReason::None;
    // What the pass writes to the row (rowWrite, the pass's own rule).
    RowWrite write;
    // A CPF or an all-digit CNPJ the pass writes whose check digits are wrong (the pass does not
    // look at them; an alphanumeric CNPJ with wrong check digits is left as stored instead).
    bool wrongCheckDigits = false;
    CheckDigitsFinding checkDigits = CheckDigitsFinding::NotChecked;
    // 14 digits with wrong CNPJ check digits that are a CAEPF's (hasValidCaepfDigits).
    bool mayBeCaepf = false;
    TipoFinding tipo = TipoFinding::None;
    // A number the pass leaves whose lost leading zeros make a valid document: each reading.
    std::vector<DocumentoNormalizado> leadingZeros;
    Observation observation = Observation::None;
};

ClientFindings examineClient(const std::optional<std::string>& storedCgc,
                             const std::optional<std::string>& storedTipo);

}  // namespace normalisation
