// The report-only findings of a stored number: lost leading zeros, placeholders, words in place
// of a number, a possible CAEPF; each with the values that must not be flagged.

#include "normalisation/NumberClues.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "normalisation/ClientFindings.h"

namespace {

using normalisation::DocumentKind;
using normalisation::WordInPlace;

struct ZerosCase {
    const char* stored;
    std::vector<std::string> readings;  // the written forms, CPF first
};

void PrintTo(const ZerosCase& c, std::ostream* out) {
    *out << '"' << c.stored << '"';
}

class LeadingZeros : public testing::TestWithParam<ZerosCase> {};

TEST_P(LeadingZeros, AreFoundOnlyWhereTheyMakeAValidDocument) {
    std::vector<std::string> readings;
    for (const auto& reading : normalisation::withLeadingZerosRestored(GetParam().stored)) {
        readings.push_back(reading.written);
    }
    EXPECT_EQ(readings, GetParam().readings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingZeros,
    testing::Values(
        ZerosCase{"3905334402", {"039.053.344-02"}},     // a CPF stored as a number
        ZerosCase{"3.905.334.402", {"039.053.344-02"}},  // ... and formatted as one
        // Two zeros lost from a CPF, or five from a CNPJ: both readings hold, both are given.
        ZerosCase{"123456797", {"001.234.567-97", "00.000.123/4567-97"}},
        ZerosCase{"1122233300000", {"01.122.233/3000-00"}},
        ZerosCase{"167272300060", {"00.167.272/3000-60"}},
        ZerosCase{"12345000165", {}},     // 11 digits: a CPF the pass writes, not a lost zero
        ZerosCase{"39053344705", {}},     // a valid CPF
        ZerosCase{"3905334403", {}},      // 10 digits that stay invalid with a zero
        ZerosCase{"12345678", {}},        // too short to be read
        ZerosCase{"1111111111", {}},      // a placeholder, whatever zeros make of it
        ZerosCase{"tel 3905334402", {}},  // not digits alone
        ZerosCase{"Luisa Maria", {}}, ZerosCase{"", {}}));

TEST(PlaceholderTest, EveryDigitTheSameOrAWellKnownSequence) {
    for (const char* stored :
         {"000.000.000-00", "00000000000", "11111111111", "99.999.999/9999-99", "0",
          "123.456.789-09", "12345678900", "01234567890", "12.345.678/0001-95"}) {
        EXPECT_TRUE(normalisation::isPlaceholder(stored)) << stored;
    }
    for (const char* stored :
         {"390.533.447-05", "16727230000197", "12345", "Luisa Maria", "", "   ", "000 ISENTO"}) {
        EXPECT_FALSE(normalisation::isPlaceholder(stored)) << stored;
    }
}

TEST(WordInPlaceTest, ComparedWithoutCaseOrAccents) {
    struct Case {
        const char* stored;
        WordInPlace word;
    };
    const Case cases[] = {
        {"ISENTO", WordInPlace::Marker},
        {"isento", WordInPlace::Marker},
        {"Cliente isento de CPF", WordInPlace::Marker},
        {"N\xC3O INFORMADO", WordInPlace::Marker},
        {"n\xE3o informado", WordInPlace::Marker},
        {"NAO-INFORMADO", WordInPlace::Marker},
        {"Sem CPF", WordInPlace::Marker},
        {"NI", WordInPlace::Marker},
        {"EXTERIOR", WordInPlace::Foreign},
        {"Estrangeiro", WordInPlace::Foreign},
        {"ESTRANGEIRA (Uruguai)", WordInPlace::Foreign},
        {"EX", WordInPlace::Foreign},
        {"ex-0001", WordInPlace::Foreign},
        {"Exporta\xE7\xE3o", WordInPlace::Foreign},
        // Not flagged: names, numbers, words that merely begin like one.
        {"Luisa Maria", WordInPlace::None},
        {"Ex Libris Ltda", WordInPlace::None},
        {"Exportadora Sul", WordInPlace::None},
        {"Nilton", WordInPlace::None},
        {"Isentos & Cia", WordInPlace::None},
        {"390.533.447-05", WordInPlace::None},
        {"", WordInPlace::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalisation::wordInPlace(c.stored), c.word) << c.stored;
    }
}

// The findings a client gets from them, and from a possible CAEPF.
TEST(ReportOnlyFindingsTest, OfAClient) {
    using normalisation::Observation;
    struct Case {
        const char* stored;
        std::optional<std::string> tipo;
        Observation observation;
        bool mayBeCaepf;
        std::size_t leadingZeroReadings;
    };
    const Case cases[] = {
        {"3905334402", "F", Observation::None, false, 1},
        {"000.000.000-00", std::nullopt, Observation::Placeholder, false, 0},
        {"ISENTO", "F", Observation::Marker, false, 0},
        {"EXTERIOR", "J", Observation::Foreign, false, 0},
        {"293.118.610/001-84", "F", Observation::None, true, 0},
        {"29311861000184", std::nullopt, Observation::None, true, 0},
        {"16.727.230/0001-98", "J", Observation::None, false, 0},  // wrong, but no CAEPF
        {"11.222.333/0001-81", "J", Observation::None, false, 0},
        {"390.533.447-05", "F", Observation::None, false, 0},
        {"Luisa Maria", "F", Observation::None, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const normalisation::ClientFindings findings =
            normalisation::examineClient(std::string(c.stored), c.tipo);
        EXPECT_EQ(findings.observation, c.observation);
        EXPECT_EQ(findings.mayBeCaepf, c.mayBeCaepf);
        EXPECT_EQ(findings.leadingZeros.size(), c.leadingZeroReadings);
    }
}

}  // namespace
