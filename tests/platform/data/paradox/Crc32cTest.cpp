// The journal's checksum: the published check value of CRC-32C, the same from the processor's
// instruction and from the tables, at every length and alignment, and continued in pieces.

#include "platform/data/files/Crc32c.h"

#include <gtest/gtest.h>

#include <string>

namespace paradox::test {
namespace {

TEST(Crc32cTest, MatchesTheCheckValueAndTheTablesAtEveryLengthAndAlignment) {
    EXPECT_EQ(files::crc32c("123456789"), 0xE3069283u);
    EXPECT_EQ(files::crc32cPortable("123456789"), 0xE3069283u);
    EXPECT_EQ(files::crc32c(""), 0u);
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        bytes += char(i * 37 + 11);
    }
    for (std::size_t from = 0; from < 9; ++from) {
        for (std::size_t length = 0; from + length <= bytes.size(); length += 7) {
            const std::string_view piece = std::string_view(bytes).substr(from, length);
            const std::uint32_t whole = files::crc32cPortable(piece);
            ASSERT_EQ(files::crc32c(piece), whole) << from << " " << length;
            const std::size_t half = length / 2;
            ASSERT_EQ(files::crc32c(piece.substr(half), files::crc32c(piece.substr(0, half))),
                      whole);
        }
    }
}

}  // namespace
}  // namespace paradox::test
