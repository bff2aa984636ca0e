#pragma once

// The statistics and options every benchmark program uses, computed one
// way, so that their figures compare. Plain C++, for the runner too.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

// The middle value, or the mean of the two middle ones; 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// The nearest-rank percentile: the smallest value that at least `fraction`
// of the values do not exceed; 0 for none.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// The whole number given after `name` ("--runs 5"), at least `minimum`, or
// `fallback` when the option is not given.
inline int intOption(int argc, char** argv, const char* name, int fallback, int minimum)
{
    int value = fallback;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            value = std::max(minimum, std::atoi(argv[i + 1]));
    }
    return value;
}

} // namespace bench
