#pragma once
// The alphanumeric CNPJ rule.
//
// Since July 2026 new companies receive CNPJs whose first 12 characters are digits or upper-case
// letters, followed by 2 numeric check digits. Reducing such a number to its digits destroys it,
// and with three letters it leaves 11 digits that the digit rule would write back as a CPF. So,
// before the digit rule, a stored value is tested as an alphanumeric CNPJ candidate: with only
// ".", "/" and "-" removed it is exactly 14 characters, the first 12 ASCII letters or digits
// with at least one letter, the last 2 digits. A candidate with right check digits is a CNPJ;
// one with wrong check digits is left exactly as stored. Any other value follows the digit rule.
//
// One shape is taken out: the label "CPF" or "CIC" (the CPF's old name), in any case, followed
// by exactly 11 digits is a CPF with its label glued in front ("CPF315.942.594-02",
// "cic 315.942.594-02"), not a company number, so it is no candidate and follows the digit rule.
// Other letters in front of 11 digits are no label: such a value stays a candidate.
//
// Check digits: each character counts as its ASCII code minus 48 ("0" is 0, "A" is 17), letters
// taken as upper case. The first digit weighs the 12 characters by 5,4,3,2,9,8,7,6,5,4,3,2; the
// second weighs them and the first digit by 6,5,4,3,2,9,8,7,6,5,4,3,2. With r the weighted sum
// modulo 11, the digit is 0 when r < 2, else 11 - r.

#include <array>
#include <optional>
#include <string_view>

namespace normalisation {

inline constexpr std::size_t kCnpjLength = 14;

using CnpjCharacters = std::array<char, kCnpjLength>;

// The 14 characters of `stored` when it is an alphanumeric CNPJ candidate, letters upper-cased;
// nullopt otherwise (also for a labelled CPF, "CPF" or "CIC" and 11 digits). Allocates nothing.
std::optional<CnpjCharacters> alphanumericCnpjCandidate(std::string_view stored);

// Whether the last two of the 14 characters (digits and upper-case letters, as a candidate
// holds them) are the check digits of the first twelve.
bool hasValidCnpjCheckDigits(const CnpjCharacters& characters);

}  // namespace normalisation
