// The clients of a document on many clients: named up to a bound, the rest counted, so that a
// number on a hundred thousand clients writes neither a hundred thousand keys on each line nor
// keeps them all.

#include "report/RepeatedClients.h"

#include <gtest/gtest.h>

namespace {

std::string keys(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) {
        text += (i == from ? "" : ", ") + std::string(i < 10 ? "k0" : "k") + std::to_string(i);
    }
    return text;
}

TEST(RepeatedClientsTest, NamesTheFirstClientsAndCountsTheRest) {
    report::RepeatedClients clients(3);
    for (int i = 1; i <= 25; ++i) {
        clients.add(1, (i < 10 ? "k0" : "k") + std::to_string(i));
    }
    clients.add(0, "a");
    clients.add(2, "b");
    clients.add(0, "c");
    clients.add(2, "d");
    clients.seal();

    EXPECT_EQ(clients.othersThan(0, "a"), "c");
    EXPECT_EQ(clients.othersThan(2, "d"), "b");
    EXPECT_EQ(clients.all(0), "a, c");
    EXPECT_EQ(clients.othersThan(1, "k03"), keys(1, 2) + ", " + keys(4, 11) + " e mais 14");
    EXPECT_EQ(clients.othersThan(1, "k20"), keys(1, 10) + " e mais 14") << "its own not kept";
    EXPECT_EQ(clients.all(1), keys(1, 10) + " e mais 15");
}

}  // namespace
