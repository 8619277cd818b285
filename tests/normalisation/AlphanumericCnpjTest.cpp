#include "normalisation/AlphanumericCnpj.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

std::optional<std::string> candidate(const std::string& stored) {
    const auto characters = normalisation::alphanumericCnpjCandidate(stored);
    if (!characters) {
        return std::nullopt;
    }
    return std::string(characters->begin(), characters->end());
}

TEST(AlphanumericCnpjCandidate, IsFourteenCharactersOnceMaskSeparatorsAreRemoved) {
    EXPECT_EQ(candidate("12ABC34501DE35"), "12ABC34501DE35");
    EXPECT_EQ(candidate("12.ABC.345/01DE-35"), "12ABC34501DE35");
    EXPECT_EQ(candidate("12......ABC.345/01DE-35"), "12ABC34501DE35");
    EXPECT_EQ(candidate("-12ABC34501DE35/"), "12ABC34501DE35");
    EXPECT_EQ(candidate("12abc34501de35"), "12ABC34501DE35");
    EXPECT_EQ(candidate("A2345678901234"), "A2345678901234");
    EXPECT_EQ(candidate("ABCDEFGHIJKL00"), "ABCDEFGHIJKL00");
    // Letters other than the label "CPF" in front of 11 digits.
    EXPECT_EQ(candidate("CPJ31594259491"), "CPJ31594259491");
    EXPECT_EQ(candidate("XCPF1112223334"), "XCPF1112223334");
}

TEST(AlphanumericCnpjCandidate, RejectsEveryOtherShape) {
    for (const std::string stored : {
             "",
             "12ABC34501DE",            // 12 characters
             "12ABC34501DE3",           // 13
             "12ABC34501DE351",         // 15
             "112ABC34501DE35",         // 15
             "12345678901234",          // no letter: the digit rule's
             "12.345.678/0001-95",      // no letter
             "12ABC34501DEA5",          // letter among the check digits
             "12ABC34501DE3A",          // letter among the check digits
             "12 ABC34501DE35",         // blank is not a separator here
             "12_ABC34501DE35",         // nor an underscore
             "12ABC34501DE35 ",         // nor a trailing blank
             "12ABC34501\xC1Z35",       // "\xC1" ("Á") is no ASCII letter
             "12ABC34501DE3\xB2",       // superscript two is no digit
             "12.ABC.345/01DE\x96-35",  // en dash is no hyphen
             "CPF31594259402",          // the label "CPF" and 11 digits: a CPF
             "cpf.315.942.594-02",      // in any case, with separators
         }) {
        EXPECT_EQ(candidate(stored), std::nullopt) << stored;
    }
}

struct CheckCase {
    std::string characters;
    bool valid;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << '"' << c.characters << '"';
}

class CnpjCheckDigits : public testing::TestWithParam<CheckCase> {};

TEST_P(CnpjCheckDigits, AreVerifiedWithLettersCountedFromTheirAsciiCode) {
    const auto characters = normalisation::alphanumericCnpjCandidate(GetParam().characters);
    ASSERT_TRUE(characters.has_value()) << GetParam().characters;
    EXPECT_EQ(normalisation::hasValidCnpjCheckDigits(*characters), GetParam().valid)
        << GetParam().characters;
}

INSTANTIATE_TEST_SUITE_P(
    Values, CnpjCheckDigits,
    testing::Values(CheckCase{"12ABC34501DE35", true},   // the official example
                    CheckCase{"12abc34501de35", true},   // letters taken as upper case
                    CheckCase{"12ABC34501DE45", false},  // first digit wrong
                    CheckCase{"12ABC34501DE34", false},  // second digit wrong
                    CheckCase{"12ABC34501DE53", false},  // digits swapped
                    CheckCase{"12345678000A08", true},   // one letter only
                    CheckCase{"Z46ABC88000164", true}, CheckCase{"AA345678000114", true},
                    // Check digits from the wrong letter values A=10 ... Z=35.
                    CheckCase{"LBNXQOB5000163", false},
                    // Remainders 0 and 1 give the digit 0; 10 gives 1.
                    CheckCase{"A0000000004100", true},     // remainders 0, 0
                    CheckCase{"A0000000002400", true},     // remainders 0, 1
                    CheckCase{"A0000000006901", true},     // remainders 0, 10
                    CheckCase{"A0000000007800", true},     // remainders 1, 0
                    CheckCase{"A0000000004111", false}));  // 11 - r taken for r < 2

}  // namespace
