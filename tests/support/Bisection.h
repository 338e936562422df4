#pragma once
// The first root of a function of one variable on an interval, by sampling
// and bisection in long double: a route to roots independent of the closed
// forms and Newton steps of the program. Tests only.
#include <functional>
#include <optional>

namespace testmaps {

// The smallest t of [lo, hi] where f vanishes or changes sign between two
// of `samples` equal steps, bisected until the bracket stops shrinking;
// none when f keeps one strict sign at every sample.
inline std::optional<long double> FirstSignChange(const std::function<long double(long double)>& f, long double lo,
                                                  long double hi, int samples = 4096) {
    long double a = lo, fa = f(a);
    if (fa == 0) return a;
    for (int i = 1; i <= samples; ++i) {
        long double b = lo + (hi - lo) * i / samples;
        const long double fb = f(b);
        if (fb == 0) return b;
        if ((fa < 0) != (fb < 0)) {
            for (;;) {
                const long double mid = a + (b - a) / 2;
                if (!(mid > a && mid < b)) return mid;
                const long double fm = f(mid);
                if (fm == 0) return mid;
                if ((fm < 0) == (fa < 0)) a = mid;
                else b = mid;
            }
        }
        a = b;
        fa = fb;
    }
    return std::nullopt;
}

}  // namespace testmaps
