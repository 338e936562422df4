#pragma once
// The timing of the ratios the benchmarks print: a reference and the
// program's path are each timed in the same run, as the best of a few
// repetitions, against noise from the other processes. Benchmarks only.
#include <algorithm>
#include <chrono>

// The best seconds per call of run() over five repetitions of 2000 calls.
template <class Run>
double BestSecondsPerRun(Run run) {
    double best = 1e30;
    for (int repetition = 0; repetition < 5; ++repetition) {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < 2000; ++r) run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / 2000);
    }
    return best;
}
