#include "geometry/CommonZeroOnSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A pair of functions of the plane with their gradients, counting the gradient calls.
struct Pair {
    R2ToR1Function F1, F2;
    R2toR2Function G1, G2;
};

Pair Linear(double a1, double b1, double c1, double a2, double b2, double c2) {
    return {[=](const Vector2& p) { return a1 * p[1] + b1 * p[2] + c1; },
            [=](const Vector2& p) { return a2 * p[1] + b2 * p[2] + c2; },
            [=](const Vector2&) { return Vector2(a1, b1); }, [=](const Vector2&) { return Vector2(a2, b2); }};
}

struct Case {
    const char* name;
    Pair f;
    Vector2 p0, p1;
    bool found;
    Vector2 p;  // the point written, within tol
    double tol;
    bool gradientsUsed;
};

std::vector<Case> Cases() {
    const Pair uMinus03AndV = Linear(1, 0, -0.3, 0, 1, 0);
    // F2 jumps from -1 to 1 across v = 0.2 and has no zero; F1 vanishes on the segment.
    const Pair jump = {
        [](const Vector2& p) { return p[1] - 0.3; }, [](const Vector2& p) { return p[2] < 0.2 ? -1.0 : 1.0; },
        [](const Vector2&) { return Vector2(1.0, 0.0); }, [](const Vector2&) { return Vector2(0.0, 0.0); }};
    return {
        {"equal ends on the zero", uMinus03AndV, {0.3, 0.0}, {0.3, 0.0}, true, {0.3, 0.0}, 0.0, false},
        {"equal ends off the zero", uMinus03AndV, {0.2, 0.1}, {0.2, 0.1}, false, {0.2, 0.1}, 0.0, false},
        // 2 |p1 - p0| = 8e-7 <= 0.001 * 0.001: the first end stands for the segment.
        {"very short segment", uMinus03AndV, {0.3, 0.0}, {0.3, 4e-7}, true, {0.3, 0.0}, 0.0, false},
        {"F2 of one sign", Linear(1, 0, -0.3, 0, 1, 2), {0.0, -1.0}, {0.5, 1.0}, false, {0.25, 0.0}, 0.0, false},
        // The first midpoint (0.25, 0) has F2 = 0; one Newton step reaches (0.3, 0).
        {"bisection point then Newton", uMinus03AndV, {0.0, -1.0}, {0.5, 1.0}, true, {0.3, 0.0}, 1e-15, true},
        {"bisection then Newton",
         Linear(1, 1, -0.4, 1, -2, 0.1),
         {0.0, -0.3},
         {0.7, 0.5},
         true,
         {0.2333333333, 0.1666666667},
         1e-9,
         true},
        // Newton's step to (0.5, 0) is longer than the segment: it is not taken,
        // and (0, 0), where |F1| = 0.5, is no common zero.
        {"zero beyond the reach of the segment",
         Linear(1, 0, -0.5, 0, 1, 0),
         {0.0, -0.01},
         {0.0, 0.01},
         false,
         {0.0, 0.0},
         0.0,
         true},
        {"F2 with a jump and no zero", jump, {0.3, -1.0}, {0.3, 1.0}, false, {0.3, 0.2}, 1e-12, true},
    };
}

TEST(CommonZeroOnSegment, TableOfSegments) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        int gradientCalls = 0;
        const R2toR2Function G1 = [&](const Vector2& x) {
            ++gradientCalls;
            return c.f.G1(x);
        };
        const R2toR2Function G2 = [&](const Vector2& x) {
            ++gradientCalls;
            return c.f.G2(x);
        };
        Vector2 p(99.0, 99.0);
        EXPECT_EQ(CommonZeroOnSegment(c.p0, c.p1, p, c.f.F1, c.f.F2, G1, G2, 0.001), c.found);
        EXPECT_NEAR(p[1], c.p[1], c.tol);
        EXPECT_NEAR(p[2], c.p[2], c.tol);
        EXPECT_EQ(gradientCalls > 0, c.gradientsUsed);
        // Whatever the outcome, it is that of the point written.
        EXPECT_EQ(std::fabs(c.f.F1(p)) + std::fabs(c.f.F2(p)) < 1e-8, c.found);
    }
}

TEST(CommonZeroOnSegment, FunctionsThatAreNotNumbersFindNothing) {
    const R2ToR1Function nan = [](const Vector2&) { return NAN; };
    const R2ToR1Function v = [](const Vector2& p) { return p[2]; };
    const R2toR2Function g = [](const Vector2&) { return Vector2(NAN, NAN); };
    Vector2 p;
    EXPECT_FALSE(CommonZeroOnSegment(Vector2(0.0, -1.0), Vector2(0.0, 1.0), p, nan, v, g, g, 0.001));
    EXPECT_FALSE(CommonZeroOnSegment(Vector2(0.0, -1.0), Vector2(0.0, 1.0), p, v, nan, g, g, 0.001));
}

}  // namespace
