#pragma once
// Rows for the sample client register Cad_Clientes (Cliente A4 key, CGC A20, Tipo A1, Nome A40),
// deterministic for a seed: taxpayer numbers written every way operators write them (digits only,
// masked, with spaces, with a "CPF"/"CNPJ" prefix, mangled masks, wrong lengths, wrong check
// digits, alphanumeric CNPJs), empty and null values, person types that are missing or disagree,
// and Portuguese names with accents.

#include <cstdint>
#include <ostream>
#include <string>

namespace tools::sample {

// The field list of the sample register, for the table maker.
constexpr const char* kSampleRegisterFields = "Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40";

// The check digits of a CPF's 9 digits.
std::string cpfCheckDigits(const std::string& nineDigits);
// The check digits of a CNPJ's first 12 characters (digits, or 0-9A-Z for alphanumeric CNPJs).
std::string cnpjCheckDigits(const std::string& twelveChars);

// The client code of row i (0-based), in ascending byte order: "0001".."9999" when rows <= 9999,
// else 4 characters of 0-9A-Z counting from "0001" (up to 1,679,615 rows).
std::string sampleClientCode(std::uint32_t i, std::uint32_t rows);

// Writes rows tab-separated UTF-8 lines in key order. Throws std::invalid_argument when rows is
// more than the codes can number.
void writeSampleRows(std::ostream& out, std::uint32_t rows, std::uint32_t seed);

}  // namespace tools::sample
