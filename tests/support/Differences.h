#pragma once
// Central differences: a route to the gradient of a function of a point of
// 3-space that is independent of the closed forms the tests check. Tests only.
#include <functional>

#include "geometry/VectorsAndUtil.h"

namespace testmaps {

inline Vector3 GradientByDifferences(const std::function<double(const Vector3&)>& f, const Vector3& P,
                                     double h = 1e-6) {
    Vector3 g;
    for (int k = 1; k <= 3; ++k) {
        Vector3 p = P, m = P;
        p[k] += h;
        m[k] -= h;
        g[k] = (f(p) - f(m)) / (2 * h);
    }
    return g;
}

}  // namespace testmaps
