#pragma once
// The check digits of a CPF and of an all-digit CNPJ. The pass writes any 11 or 14 digits in the
// document's mask without looking at them (DocumentRules.h); the register report tells which
// of those numbers cannot be a real document.
//
// CPF: the first check digit weighs the 9 base digits by 10,9,...,2; the second weighs them and
// the first check digit by 11,10,...,2. With r the weighted sum modulo 11, the digit is 0 when
// r < 2, else 11 - r. An all-digit CNPJ follows the alphanumeric CNPJ rule (AlphanumericCnpj.h),
// of which it is the case without letters.

#include <string_view>

#include "normalisation/DocumentRules.h"

namespace normalisation {

// Whether `digits` (exactly 11 bytes "0" to "9") ends with the CPF check digits of its first 9.
// False for any other length or byte.
bool hasValidCpfCheckDigits(std::string_view digits);

// Whether `digits` (exactly 14 bytes "0" to "9") ends with the CNPJ check digits of its first
// 12. False for any other length or byte.
bool hasValidCnpjDigits(std::string_view digits);

// Whether `digits` (exactly 14 bytes "0" to "9") are a CAEPF, the register of an individual's
// economic activity: its first 9 digits a CPF's base, then 3 of its own, then 2 check digits
// that are the CNPJ's two of the first 12, read as a number, plus 12, modulo 100. So a CAEPF
// never has the CNPJ check digits: written as a CNPJ it looks like one with wrong ones. False
// for any other length or byte.
bool hasValidCaepfDigits(std::string_view digits);

// Whether the check digits of a written document hold: its characters without the mask's ".",
// "/" and "-" checked by the rule of its kind. False for kind None.
bool hasValidCheckDigits(const DocumentoNormalizado& documento);

}  // namespace normalisation
