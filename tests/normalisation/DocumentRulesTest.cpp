#include "normalisation/DocumentRules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using normalisation::DocumentKind;

struct DigitsCase {
    std::string text;
    std::string digits;
};

void PrintTo(const DigitsCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ExtrairDigitosKeeps : public testing::TestWithParam<DigitsCase> {};

TEST_P(ExtrairDigitosKeeps, OnlyTheAsciiDigitsInOrder) {
    EXPECT_EQ(normalisation::ExtrairDigitos(GetParam().text), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExtrairDigitosKeeps,
    testing::Values(DigitsCase{"", ""}, DigitsCase{"Luisa Maria", ""},
                    DigitsCase{"111.222.333-44", "11122233344"},
                    DigitsCase{"CPF 111 222 333/44", "11122233344"}, DigitsCase{"+1", "1"},
                    DigitsCase{"-1", "1"}, DigitsCase{"$41", "41"}, DigitsCase{"x41", "41"},
                    DigitsCase{"0x41", "041"}, DigitsCase{"\xB2", ""},  // superscript two
                    DigitsCase{"1\xB2\xB3\xB9-2", "12"},  // superscripts two, three, one
                    DigitsCase{"\xEF\xBC\x91", ""},       // fullwidth one, as UTF-8 bytes
                    DigitsCase{"\t1\r\n2\x7F-3", "123"},
                    DigitsCase{std::string{'1', '\0', '2'}, "12"}));

// A text with the kind and written form it gives.
struct KindCase {
    std::string text;
    DocumentKind kind;
    std::string written;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

void expectKindAndWritten(const normalisation::DocumentoNormalizado& result, const KindCase& c) {
    EXPECT_EQ(result.kind, c.kind) << c.text;
    EXPECT_EQ(result.written, c.written) << c.text;
}

class FormatarDocumentoGives : public testing::TestWithParam<KindCase> {};

TEST_P(FormatarDocumentoGives, TheKindAndWrittenForm) {
    expectKindAndWritten(normalisation::FormatarDocumento(GetParam().text), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, FormatarDocumentoGives,
    testing::Values(KindCase{"", DocumentKind::None, ""}, KindCase{"1", DocumentKind::None, ""},
                    KindCase{"1234567890", DocumentKind::None, ""},
                    KindCase{"11122233344", DocumentKind::Cpf, "111.222.333-44"},
                    KindCase{"123456789012", DocumentKind::None, ""},
                    KindCase{"1234567890123", DocumentKind::None, ""},
                    KindCase{"11222333444455", DocumentKind::Cnpj, "11.222.333/4444-55"},
                    KindCase{"123456789012345", DocumentKind::None, ""},
                    KindCase{"00000000000", DocumentKind::Cpf, "000.000.000-00"},
                    KindCase{"12345678901234567890", DocumentKind::None, ""}));

TEST(PersonTypeLetter, IsFForACpfAndJForACnpj) {
    EXPECT_EQ(normalisation::personTypeLetter(DocumentKind::Cpf), 'F');
    EXPECT_EQ(normalisation::personTypeLetter(DocumentKind::Cnpj), 'J');
    EXPECT_THROW(normalisation::personTypeLetter(DocumentKind::None), std::invalid_argument);
}

class NormalizarDocumentoGives : public testing::TestWithParam<KindCase> {};

TEST_P(NormalizarDocumentoGives, TheKindAndWrittenForm) {
    expectKindAndWritten(normalisation::normalizarDocumento(GetParam().text), GetParam());
}

// The digit rule, as every value that is no alphanumeric CNPJ candidate follows it.
INSTANTIATE_TEST_SUITE_P(
    DigitRule, NormalizarDocumentoGives,
    testing::Values(KindCase{"111.222.333-44", DocumentKind::Cpf, "111.222.333-44"},
                    KindCase{"11.222.333/4444-55", DocumentKind::Cnpj, "11.222.333/4444-55"},
                    KindCase{"CPF 111 222 333/44", DocumentKind::Cpf, "111.222.333-44"},
                    KindCase{"11122233344", DocumentKind::Cpf, "111.222.333-44"},
                    KindCase{"11222333444455", DocumentKind::Cnpj, "11.222.333/4444-55"},
                    KindCase{"1112223334", DocumentKind::None, ""},
                    KindCase{"111222333444", DocumentKind::None, ""},
                    KindCase{"1112223334445", DocumentKind::None, ""},
                    KindCase{"111222333444555", DocumentKind::None, ""},
                    KindCase{"", DocumentKind::None, ""},
                    KindCase{"Luisa Maria", DocumentKind::None, ""},
                    KindCase{"+", DocumentKind::None, ""}, KindCase{"$", DocumentKind::None, ""},
                    KindCase{"x", DocumentKind::None, ""}, KindCase{"\xB2", DocumentKind::None, ""},
                    KindCase{"+11122233344", DocumentKind::Cpf, "111.222.333-44"},
                    KindCase{"x1112223334\xB2-4", DocumentKind::Cpf, "111.222.333-44"},
                    // Digits in a long run of other text are still gathered.
                    KindCase{"cliente antigo: 11.222.333/4444-55 (matriz)", DocumentKind::Cnpj,
                             "11.222.333/4444-55"},
                    // Blanks keep a value out of the alphanumeric rule.
                    KindCase{"12 ABC34501DE35", DocumentKind::None, ""},
                    KindCase{"822.420.106A-62", DocumentKind::Cpf, "822.420.106-62"}));

// The alphanumeric CNPJ rule, ahead of the digit rule.
INSTANTIATE_TEST_SUITE_P(
    AlphanumericCnpj, NormalizarDocumentoGives,
    testing::Values(
        KindCase{"12ABC34501DE35", DocumentKind::Cnpj, "12.ABC.345/01DE-35"},
        KindCase{"12.ABC.345/01DE-35", DocumentKind::Cnpj, "12.ABC.345/01DE-35"},
        KindCase{"12abc34501de35", DocumentKind::Cnpj, "12.ABC.345/01DE-35"},
        KindCase{"12-ABC/345.01DE35", DocumentKind::Cnpj, "12.ABC.345/01DE-35"},
        // Three letters: the digits alone would make 11, a CPF. Right check digits: a CNPJ.
        KindCase{"01C15NH8301608", DocumentKind::Cnpj, "01.C15.NH8/3016-08"},
        // Wrong check digits: left as stored, never turned into the CPF "011.583.016-09".
        KindCase{"01C15NH8301609", DocumentKind::None, ""},
        KindCase{"12ABC34501DE34", DocumentKind::None, ""}));

// The whole rule at the labels "CPF" and "CIC": either in any case glued to exactly 11 digits (once
// ".",
// "/" and "-" are gone) is a labelled CPF and follows the digit rule; any other letters in front
// of 11 digits keep the value a candidate, written as a CNPJ only with right check digits.
INSTANTIATE_TEST_SUITE_P(
    CpfLabel, NormalizarDocumentoGives,
    testing::Values(
        // These two pass the alphanumeric check digits: read as a candidate they became the
        // CNPJ "CP.F31.594/2594-02".
        KindCase{"CPF315.942.594-02", DocumentKind::Cpf, "315.942.594-02"},
        KindCase{"CPF31594259402", DocumentKind::Cpf, "315.942.594-02"},
        // Wrong alphanumeric check digits: read as a candidate it was left as stored.
        KindCase{"CPF111.222.333-44", DocumentKind::Cpf, "111.222.333-44"},
        KindCase{"CPF11122233344", DocumentKind::Cpf, "111.222.333-44"},
        KindCase{"cpf111.222.333-44", DocumentKind::Cpf, "111.222.333-44"},
        KindCase{"Cpf-315.942.594-02", DocumentKind::Cpf, "315.942.594-02"},
        KindCase{"C.P.F/111.222.333-44", DocumentKind::Cpf, "111.222.333-44"},
        KindCase{"CPF 111.222.333-44", DocumentKind::Cpf, "111.222.333-44"},
        // "CIC", the CPF's old name, is a label as much: read as candidates these failed the
        // alphanumeric check digits and were left as stored, while "CPF" ones were written.
        KindCase{"CIC11122233344", DocumentKind::Cpf, "111.222.333-44"},
        KindCase{"cic 315.942.594-02", DocumentKind::Cpf, "315.942.594-02"},
        KindCase{"Cic-111.222.333-44", DocumentKind::Cpf, "111.222.333-44"},
        KindCase{"CIC111.222.333-4", DocumentKind::None, ""},
        KindCase{"CIX11122233344", DocumentKind::None, ""},
        // Not exactly 11 digits after the label: the digit count decides.
        KindCase{"CPF111.222.333-4", DocumentKind::None, ""},
        KindCase{"CPF111.222.333-445", DocumentKind::None, ""},
        // Other letters are no label: still candidates.
        KindCase{"CPJ31594259491", DocumentKind::Cnpj, "CP.J31.594/2594-91"},
        KindCase{"CPX11122233344", DocumentKind::None, ""},
        KindCase{"ABC11122233344", DocumentKind::None, ""},
        KindCase{"CPFA1122233344", DocumentKind::None, ""},
        KindCase{"XCPF1112223334", DocumentKind::None, ""}));

// The lines of the table in README.md, as an operator reads the rule.
INSTANTIATE_TEST_SUITE_P(
    ReadmeTable, NormalizarDocumentoGives,
    testing::Values(KindCase{"12.ABC.345/01DE-35", DocumentKind::Cnpj, "12.ABC.345/01DE-35"},
                    KindCase{"12ABC34501DE34", DocumentKind::None, ""},
                    KindCase{"CPF315.942.594-02", DocumentKind::Cpf, "315.942.594-02"},
                    KindCase{"CIC 315.942.594-02", DocumentKind::Cpf, "315.942.594-02"},
                    KindCase{"CPJ31594259491", DocumentKind::Cnpj, "CP.J31.594/2594-91"},
                    KindCase{"39053344705", DocumentKind::Cpf, "390.533.447-05"},
                    KindCase{"11 222 333/0001-81", DocumentKind::Cnpj, "11.222.333/0001-81"},
                    KindCase{"1234-5", DocumentKind::None, ""}));

}  // namespace
