/*
 * Gives the benchmarks a millisecond clock and sorts copies of their samples to summarise them.
 */
#include "Measure.h"

#include <windows.h>

#include <algorithm>

double Now() {
    // Queried once, on the first call, since the frequency is fixed while the system runs.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * t.QuadPart / frequency.QuadPart;
}

Stats Summary(std::vector<double> values) {
    if (values.empty()) return {0, 0, 0};
    std::sort(values.begin(), values.end());
    // An even count takes the upper middle value: 1, 2, 3, 4 gives 3.
    return {values[values.size() / 2], values.front(), values.back()};
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With 10 values, p = 0.95 picks index 9; the clamp keeps p = 1 there too.
    return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}
