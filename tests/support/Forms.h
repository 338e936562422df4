#pragma once
// Second fundamental forms given directly, for tests and benchmarks that
// start after the point pipeline: a form from its entries, with the derived
// vectors (half the difference of the first two diagonal vectors, the
// quarter combination and the mean curvature vector) formed as the
// geometry forms them. Tests and benchmarks only.
#include <functional>

#include "geometry/FMapR3R6.h"

namespace testmaps {

// A form from its symmetric entries bb(a, b, k), a <= b.
inline SecondFundamentalForm FormFromEntries(const std::function<double(int a, int b, int k)>& entry) {
    SecondFundamentalForm ff;
    for (int a = 1; a <= 3; ++a)
        for (int b = a; b <= 3; ++b)
            for (int k = 1; k <= 3; ++k) ff.bb(a, b, k) = ff.bb(b, a, k) = entry(a, b, k);
    for (int k = 1; k <= 3; ++k) {
        ff.bb1m2[k] = (ff.bb(1, 1, k) - ff.bb(2, 2, k)) / 2;
        ff.bb12mTwo3[k] = (ff.bb(1, 1, k) + ff.bb(2, 2, k) - 2 * ff.bb(3, 3, k)) / 4;
        ff.meanCurv[k] = (ff.bb(1, 1, k) + ff.bb(2, 2, k) + ff.bb(3, 3, k)) / 3;
    }
    return ff;
}

// The form times c.
inline SecondFundamentalForm Scaled(const SecondFundamentalForm& ff, double c) {
    return FormFromEntries([&](int a, int b, int k) { return c * ff.bb(a, b, k); });
}

// A form whose B_ab are the given vectors of the normal space (B symmetric).
inline SecondFundamentalForm FormFromVectors(const Vector3 (&B)[3][3]) {
    return FormFromEntries([&](int a, int b, int k) { return B[a - 1][b - 1][k]; });
}

// Every component in play: a Veronese that folds over itself and fills most
// of a picture.
inline SecondFundamentalForm FoldedVeroneseForm() {
    return FormFromVectors({{Vector3(1.2, 0.3, -0.4), Vector3(0.4, 0.2, 0.1), Vector3(-0.3, 0.5, 0.2)},
                            {Vector3(0.4, 0.2, 0.1), Vector3(-0.5, 0.9, 0.2), Vector3(0.2, -0.1, 0.6)},
                            {Vector3(-0.3, 0.5, 0.2), Vector3(0.2, -0.1, 0.6), Vector3(0.1, -0.6, 1.1)}});
}

}  // namespace testmaps
