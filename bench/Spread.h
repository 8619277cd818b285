#pragma once
// The spread of a benchmark's rounds: the machines it runs on are shared, so one run says little;
// the median says what is typical and the least and greatest say how far a round strayed.

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace bench {

struct Spread {
    double minimum;
    double median;  // the upper of the two middle values when the count is even
    double maximum;
};

inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) {
        throw std::invalid_argument("spreadOf: no values");
    }
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace bench
