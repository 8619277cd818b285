// The report's numbers as an office in Brazil writes them.

#include "report/ReportTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportTextsTest, CountsInTheBrazilianForm) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},          {7, "7"},          {999, "999"},        {1000, "1.000"},
        {3000, "3.000"},   {12345, "12.345"}, {999999, "999.999"}, {1000000, "1.000.000"},
        {-1234, "-1.234"},
    };
    for (const auto& [count, written] : cases) {
        EXPECT_EQ(report::brazilianCount(count), written) << count;
    }
}

}  // namespace
