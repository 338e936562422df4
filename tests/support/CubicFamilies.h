#pragma once
// Families of cubics, each with the interval its smallest root is sought in,
// drawn from a seed: the inputs that stress a root solver (leading terms
// that nearly vanish, roots that nearly meet, scales from subnormal to
// huge), shared by the solver's tests and its benchmark. Tests and
// benchmarks only.
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/FocalRayCaster.h"

namespace testmaps {

// c[0] + c[1] t + c[2] t^2 + c[3] t^3 on [lo, hi].
struct CubicCase {
    std::array<double, 4> c;
    double lo, hi;
};

enum class CubicFamily {
    random,  // coefficients and ends of order one
    nearlyQuadratic,  // a leading coefficient 1e-4 to 1e-16 of the rest, an interval that reaches far
    nearTangency,  // two roots 1e-4 to 1e-6 apart, or a complex pair as near the real axis
    smallIntegers,  // integer coefficients and ends below ten
    wideScale,  // coefficients anywhere over 1e-300 to 1e300
    hugeInterval,  // roots of order one in intervals up to 1e300
    tinyRoots,  // roots and intervals down to 1e-300, or one root tiny against the others
    zeroRoot,  // a root exactly at zero, inside the interval or at an end
    subnormal,  // subnormal coefficients
};

// Expanded coefficients of lead (t - r1)(t - r2)(t - r3), rounded.
inline std::array<double, 4> FromRoots(double lead, double r1, double r2, double r3) {
    return {-lead * r1 * r2 * r3, lead * (r1 * r2 + r1 * r3 + r2 * r3), -lead * (r1 + r2 + r3), lead};
}

// Expanded coefficients of lead (t - r) ((t - m)^2 + w^2): one real root
// and a complex pair at distance w from the real point m.
inline std::array<double, 4> FromRootAndPair(double lead, double r, double m, double w) {
    const double q0 = m * m + w * w, q1 = -2 * m;
    return {-lead * r * q0, lead * (q0 - r * q1), lead * (q1 - r), lead};
}

inline std::vector<CubicCase> DrawCubics(CubicFamily family, int count, uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const auto sign = [&] { return rng() % 2 ? 1.0 : -1.0; };
    const auto integer = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    const auto ordered = [](double x, double y) { return x <= y ? std::array{x, y} : std::array{y, x}; };
    std::vector<CubicCase> cases;
    while (static_cast<int>(cases.size()) < count) {
        CubicCase k{};
        switch (family) {
            case CubicFamily::random: {
                for (double& c : k.c) c = uniform(-1, 1);
                const auto e = ordered(uniform(-3, 3), uniform(-3, 3));
                k.lo = e[0];
                k.hi = e[1];
                break;
            }
            case CubicFamily::nearlyQuadratic: {
                k.c = {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), 0};
                k.c[3] = sign() * std::pow(10.0, -uniform(4, 16));
                k.lo = uniform(-3, 1);
                k.hi = std::pow(10.0, uniform(0, 17));
                if (rng() % 2) k = {k.c, -k.hi, -k.lo};  // reaching far to the left
                break;
            }
            case CubicFamily::nearTangency: {
                const double m = uniform(-5, 5), gap = std::pow(10.0, -uniform(4, 6)) * (1 + std::fabs(m));
                const double r = m + sign() * uniform(0.5, 5), lead = sign() * std::pow(10.0, uniform(-3, 3));
                k.c = rng() % 2 ? FromRoots(lead, r, m - gap, m + gap) : FromRootAndPair(lead, r, m, gap);
                k.lo = uniform(-10, m);
                k.hi = uniform(m, 10);
                break;
            }
            case CubicFamily::smallIntegers: {
                for (double& c : k.c) c = integer(-9, 9);
                const auto e = ordered(integer(-9, 9), integer(-9, 9));
                k.lo = e[0];
                k.hi = e[1];
                break;
            }
            case CubicFamily::wideScale: {
                for (double& c : k.c) c = sign() * std::pow(10.0, uniform(-300, 300));
                // Terms at the interval's ends within the range of doubles.
                const double reach = std::pow(10.0, uniform(-2, 2));
                const auto e = ordered(uniform(-reach, reach), uniform(-reach, reach));
                k.lo = e[0];
                k.hi = e[1];
                break;
            }
            case CubicFamily::hugeInterval: {
                k.c = rng() % 2 ? FromRoots(sign(), uniform(-3, 3), uniform(-3, 3), uniform(-3, 3))
                                : std::array{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
                const double reach = std::pow(10.0, uniform(10, 300));
                k.lo = rng() % 3 ? -reach * uniform(0, 1) : uniform(-3, 3);
                k.hi = reach;
                break;
            }
            case CubicFamily::tinyRoots: {
                const double scale = std::pow(10.0, -uniform(10, 300));
                if (rng() % 2) {
                    k.c = FromRoots(1, scale * uniform(-1, 1), scale * uniform(-1, 1), uniform(-1, 1));
                    const auto e = ordered(scale * uniform(-1, 1), scale * uniform(-1, 1));
                    k.lo = e[0];
                    k.hi = e[1];
                } else {
                    // One root near -c0 / c1 = scale, the others of order one.
                    k.c = {-scale * uniform(0.5, 2), 1, uniform(-1000, 1000), uniform(-1, 1)};
                    k.lo = scale * uniform(0, 0.5);
                    k.hi = scale * uniform(2, 4);
                }
                break;
            }
            case CubicFamily::zeroRoot: {
                k.c = {0, uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
                if (rng() % 4 == 0) k.c[1] = 0;
                const int where = integer(0, 2);
                k.lo = where == 1 ? 0 : -std::pow(10.0, uniform(-5, 2));
                k.hi = where == 2 ? 0 : std::pow(10.0, uniform(-5, 2));
                break;
            }
            case CubicFamily::subnormal: {
                for (double& c : k.c) c = rng() % 3 ? sign() * std::ldexp(uniform(1, 2), -integer(1023, 1074)) : 0.0;
                if (rng() % 2) k.c[integer(0, 3)] = uniform(-1e-300, 1e-300);
                if (k.c == std::array<double, 4>{}) continue;
                const auto e = ordered(uniform(-4, 4), uniform(-4, 4));
                k.lo = e[0];
                k.hi = e[1];
                break;
            }
        }
        cases.push_back(k);
    }
    return cases;
}

// The cubics and spans of the rays of a caster through every step-th pixel
// of a side x side picture that meet its cube: the solver's work in the
// program.
inline std::vector<CubicCase> RayCubics(const FocalRayCaster& caster, int side, int step) {
    std::vector<CubicCase> cases;
    for (int y = 0; y < side; y += step) {
        const FocalRayCaster::Row row = caster.PrepareRow(y);
        for (int x = 0; x < side; x += step) {
            double tEnter = 0, tExit = 0;
            if (!caster.RayCubeSpan(caster.FindRay(x, y), tEnter, tExit)) continue;
            cases.push_back({caster.CubicAlongRay(row, x), tEnter, tExit});
        }
    }
    return cases;
}

}  // namespace testmaps
