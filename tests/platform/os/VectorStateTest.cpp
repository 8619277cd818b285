#include "platform/os/VectorState.h"

#include <gtest/gtest.h>

namespace {

// The values the compiler holds in vector registers across the call (the lower halves) survive
// it; a clearing of whole registers would lose them.
TEST(VectorState, ClearingKeepsTheValuesInUse) {
    volatile double seed = 1.5;
    const double a = seed * 2;
    const double b = seed + 0.25;
    os::clearUpperVectorState();
    os::clearUpperVectorState();
    EXPECT_EQ(a + b, 4.75);
}

}  // namespace
