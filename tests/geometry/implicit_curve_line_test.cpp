#include "geometry/FImplicitCurveLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/TangentSphereLoci.h"
#include "platform/Exception.h"
#include "tests/support/ExplicitMaps.h"

namespace {

// Every Store call of a run.
struct StoreCall {
    Vector2 prev, cur;
    int32_t key;
    bool operator==(const StoreCall&) const = default;
};

struct TraceRun {
    explicit TraceRun(R2ToR1Function f, R2toR2Function g = nullptr, InRange2DFunction r = nullptr)
        : F(std::move(f)), grad(std::move(g)), region(std::move(r)) {}
    TraceRun& Cells(int search, int flags) {
        ppLine = search;
        flagsPLine = flags;
        return *this;
    }
    R2ToR1Function F;
    R2toR2Function grad;  // empty: differences
    InRange2DFunction region;  // empty: the box
    Vector2 minCorner{-1.0, -1.0}, maxCorner{1.0, 1.0};
    int ppLine = 61, flagsPLine = 600;  // as the tangent space window traces
    R2ToBoundedFunction rounding;  // empty: none
};

// The Store calls of a run, and how many zeros it left to rounding.
std::vector<StoreCall> Trace(TImplicitCurveLine& tracer, const TraceRun& r, int* unresolved = nullptr) {
    std::vector<StoreCall> calls;
    const int left = tracer.ComputeImplicitCurve(
        r.F, r.grad, r.region,
        [&calls](const Vector2& prev, const Vector2& cur, int32_t key) {
            calls.push_back({prev, cur, key});
        },
        r.minCorner, r.maxCorner, r.ppLine, r.flagsPLine, r.rounding);
    if (unresolved) *unresolved = left;
    return calls;
}

// A tracer of its own: the flag grid makes it too large for the stack.
std::unique_ptr<TImplicitCurveLine> FreshTracer() { return std::make_unique<TImplicitCurveLine>(); }

InRange2DFunction Disk(double radius) {
    return [radius](double& depth, const Vector2& p) {
        depth = radius - std::hypot(p[1], p[2]);
        return depth > 0;
    };
}

double DistanceToSegment(const Vector2& p, const Vector2& a, const Vector2& b) {
    const double dx = b[1] - a[1], dy = b[2] - a[2];
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p[1] - a[1]) * dx + (p[2] - a[2]) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[1] - a[1] - t * dx, p[2] - a[2] - t * dy);
}

// Distance from p to the nearest stored segment (or lone start).
double DistanceToTrace(const Vector2& p, const std::vector<StoreCall>& calls) {
    double best = std::numeric_limits<double>::infinity();
    for (const StoreCall& c : calls) best = std::min(best, DistanceToSegment(p, c.prev, c.cur));
    return best;
}

// Points of a parametrised curve for t in [t0, t1].
std::vector<Vector2> Sampled(double t0, double t1, int n, const std::function<Vector2(double)>& curve) {
    std::vector<Vector2> points;
    for (int i = 0; i <= n; ++i) points.push_back(curve(t0 + (t1 - t0) * i / n));
    return points;
}

double DistanceToPoints(const Vector2& p, const std::vector<Vector2>& points) {
    double best = std::numeric_limits<double>::infinity();
    for (const Vector2& q : points) best = std::min(best, std::hypot(p[1] - q[1], p[2] - q[2]));
    return best;
}

// F(u, v) = phi(u) > 0 everywhere, with no zero. phi is linear on five
// windows, each pointing Newton's method at the next: from u near 0 it steps
// to 1/128, 3/256, 7/512, 15/1024, each step half the one before, and a
// doubled step from 15/1024 lands on 0 again. |F| stays near 1 and never
// changes sign, so only a bound on the steps ends the correction. Elsewhere
// F is 4 and flat, and no correction starts. The search cell whose middle
// sample is u = 0 starts a correction there, on every row. F throws once
// it has been called far more often than a run with bounded corrections
// needs, so that an unbounded one fails instead of hanging.
struct NewtonWindow {
    double lo, hi;  // where the window holds
    double slope, zero;  // phi = slope (u - zero) in it
};
constexpr double circlingHalfWidth = 1.0 / 4096;
constexpr NewtonWindow circlingWindows[] = {
    {-1.0 / 256, 1.0 / 512, -64, 1.0 / 128},
    {1.0 / 128 - circlingHalfWidth, 1.0 / 128 + circlingHalfWidth, -256, 3.0 / 256},
    {3.0 / 256 - circlingHalfWidth, 3.0 / 256 + circlingHalfWidth, -512, 7.0 / 512},
    {7.0 / 512 - circlingHalfWidth, 7.0 / 512 + circlingHalfWidth, -1024, 15.0 / 1024},
    // The doubled step from 15/1024 goes twice the way to 15/2048: to 0.
    {15.0 / 1024 - circlingHalfWidth, 15.0 / 1024 + circlingHalfWidth, 2048.0 / 15, 15.0 / 2048},
};

const NewtonWindow* CirclingWindowAt(double u) {
    for (const NewtonWindow& w : circlingWindows)
        if (u >= w.lo && u < w.hi) return &w;
    return nullptr;
}

R2ToR1Function CirclingNewton() {
    auto calls = std::make_shared<long>(0);
    return [calls](const Vector2& p) {
        if (++*calls > 10'000'000) throw Exception("a correction that never ends");
        const NewtonWindow* w = CirclingWindowAt(p[1]);
        return w ? w->slope * (p[1] - w->zero) : 4.0;
    };
}

R2toR2Function CirclingNewtonGrad() {
    return [](const Vector2& p) {
        const NewtonWindow* w = CirclingWindowAt(p[1]);
        return Vector2(w ? w->slope : 0.0, 0.0);
    };
}

// A known zero set: its exact distance function and points of it in the
// region that the trace must pass near, except near its singular points.
struct ZeroSetCase {
    const char* name;
    TraceRun run;
    std::function<double(const Vector2&)> distance;
    std::vector<Vector2> zeros;
    std::vector<Vector2> singular;
};

std::vector<ZeroSetCase> ZeroSetCases() {
    std::vector<ZeroSetCase> cases;
    cases.push_back({"no zeros",
                     TraceRun([](const Vector2& p) { return p[1] * p[1] + p[2] * p[2] + 1; }),
                     [](const Vector2&) { return 0.0; },
                     {},
                     {}});
    cases.push_back(
        {"circle, numeric gradient",
         TraceRun([](const Vector2& p) { return p[1] * p[1] + p[2] * p[2] - 0.25; }),
         [](const Vector2& p) { return std::fabs(std::hypot(p[1], p[2]) - 0.5); },
         Sampled(0, 2 * std::numbers::pi, 400, [](double t) { return Vector2(0.5 * std::cos(t), 0.5 * std::sin(t)); }),
         {}});
    cases.push_back({"two crossing lines, given gradient",
                     TraceRun([](const Vector2& p) { return (p[1] - 0.1) * (p[2] + 0.2); },
                              [](const Vector2& p) { return Vector2(p[2] + 0.2, p[1] - 0.1); }),
                     [](const Vector2& p) { return std::min(std::fabs(p[1] - 0.1), std::fabs(p[2] + 0.2)); },
                     [] {
                         auto z = Sampled(-0.99, 0.99, 200, [](double t) { return Vector2(0.1, t); });
                         const auto w = Sampled(-0.99, 0.99, 200, [](double t) { return Vector2(t, -0.2); });
                         z.insert(z.end(), w.begin(), w.end());
                         return z;
                     }(),
                     {Vector2(0.1, -0.2)}});
    static const std::vector<Vector2> cusp = Sampled(-1, 1, 40000, [](double t) { return Vector2(t * t, t * t * t); });
    cases.push_back({"cusp v^2 = u^3",
                     TraceRun([](const Vector2& p) { return p[2] * p[2] - p[1] * p[1] * p[1]; }),
                     [](const Vector2& p) { return DistanceToPoints(p, cusp); },
                     Sampled(-0.99, 0.99, 200, [](double t) { return Vector2(t * t, t * t * t); }),
                     {Vector2(0.0, 0.0)}});
    cases.push_back({"straight line in a disk",
                     TraceRun([](const Vector2& p) { return p[1] - 0.3 + 0.2 * p[2]; }, nullptr, Disk(0.9)),
                     [](const Vector2& p) { return std::fabs(p[1] - 0.3 + 0.2 * p[2]) / std::hypot(1.0, 0.2); },
                     Sampled(-0.6, 0.9, 200, [](double t) { return Vector2(0.3 - 0.2 * t, t); }),
                     {}});
    // F is not a number outside the disk of radius 0.5.
    cases.push_back({"zeros of a function that is NaN outside a disk",
                     TraceRun([](const Vector2& p) { return std::hypot(p[1], p[2]) < 0.5 ? p[1] : NAN; }),
                     [](const Vector2& p) { return std::fabs(p[1]); },
                     Sampled(-0.48, 0.48, 100, [](double t) { return Vector2(0.0, t); }),
                     {}});
    // The region's depth is not a number outside the disk of radius 0.5.
    cases.push_back({"a line in a region whose depth is NaN outside it",
                     TraceRun([](const Vector2& p) { return p[1] - 0.2; }, nullptr,
                              [](double& depth, const Vector2& p) {
                                  depth = std::sqrt(0.25 - p[1] * p[1] - p[2] * p[2]);
                                  return depth > 0;
                              }),
                     [](const Vector2& p) {
                         return std::hypot(p[1], p[2]) < 0.5 ? std::fabs(p[1] - 0.2) : 1.0;  // nothing outside
                     },
                     Sampled(-0.44, 0.44, 100, [](double t) { return Vector2(0.2, t); }),
                     {}});
    // F jumps from v - 0.3 < 0 to 1 across u = 0 below v = 0.3: no zero there.
    cases.push_back({"a zero line ending at a jump",
                     TraceRun([](const Vector2& p) { return p[1] < 0 ? p[2] - 0.3 : 1.0; }),
                     [](const Vector2& p) { return p[1] < 0 ? std::fabs(p[2] - 0.3) : std::hypot(p[1], p[2] - 0.3); },
                     Sampled(-0.99, -0.03, 100, [](double t) { return Vector2(t, 0.3); }),
                     {Vector2(0.0, 0.3)}});
    cases.push_back({"no zeros, Newton's steps circling for ever",
                     TraceRun(CirclingNewton(), CirclingNewtonGrad()),
                     [](const Vector2&) { return 0.0; },
                     {},
                     {}});
    return cases;
}

// The run with F and its gradient times c: the same zero set.
TraceRun Scaled(const TraceRun& run, double c) {
    TraceRun scaled = run;
    scaled.F = [F = run.F, c](const Vector2& p) { return c * F(p); };
    if (run.grad)
        scaled.grad = [grad = run.grad, c](const Vector2& p) {
            const Vector2 g = grad(p);
            return Vector2(c * g[1], c * g[2]);
        };
    return scaled;
}

// The tracer's tolerances hold for F at any scale, to the ends of the range
// of doubles, times powers of two or of ten.
constexpr double scales[] = {1e-300, 0x1p-600, 1e-150, 1e-40, 1e-7, 1, 1e7, 1e40, 1e150, 0x1p600, 1e300};

TEST(ImplicitCurveLine, TracesKnownZeroSetsAtEveryScale) {
    for (const auto& c : ZeroSetCases())
        for (double scale : scales) {
            SCOPED_TRACE(::testing::Message() << c.name << ", F times " << scale);
            const std::vector<StoreCall> calls = Trace(implicitCurve, Scaled(c.run, scale));
            EXPECT_EQ(calls.empty(), c.zeros.empty());
            for (const StoreCall& s : calls) {
                // Near a singular point F is flat: a small |F| allows a larger distance.
                const double tol = DistanceToPoints(s.cur, c.singular) < 0.05 ? 1e-3 : 1e-4;
                ASSERT_LE(c.distance(s.cur), tol) << "stored (" << s.cur[1] << ", " << s.cur[2] << ")";
                if (s.key == 1) {
                    EXPECT_EQ(s.prev, s.cur);
                }
            }
            for (const Vector2& z : c.zeros) {
                if (DistanceToPoints(z, c.singular) < 0.05) continue;
                EXPECT_LE(DistanceToTrace(z, calls), 0.01) << "zero (" << z[1] << ", " << z[2] << ") missed";
            }
        }
}

// F is traced divided by the power of two of its typical value: times any
// power of two, F gives the same run, call for call.
TEST(ImplicitCurveLine, FTimesAnyPowerOfTwoGivesTheSameRun) {
    for (const auto& c : ZeroSetCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<StoreCall> reference = Trace(implicitCurve, c.run);
        for (double scale : {0x1p-900, 0x1p-400, 0x1p-30, 0x1p-1, 0x1p1, 0x1p30, 0x1p400, 0x1p900})
            EXPECT_EQ(Trace(implicitCurve, Scaled(c.run, scale)), reference) << "F times " << scale;
    }
}

// The calls up to the start of the second curve: the two passes from the first start point.
std::vector<StoreCall> FirstCurve(const std::vector<StoreCall>& calls) {
    std::vector<StoreCall> first;
    int starts = 0;
    for (const StoreCall& c : calls) {
        starts += c.key;
        if (starts > 2) break;
        first.push_back(c);
    }
    return first;
}

TEST(ImplicitCurveLine, AStraightLineIsFollowedBothWaysToTheRegionsEdge) {
    const TraceRun line([](const Vector2& p) { return p[1] - 0.3 + 0.2 * p[2]; }, nullptr, Disk(0.9));
    const std::vector<StoreCall> calls = FirstCurve(Trace(implicitCurve, line));
    ASSERT_FALSE(calls.empty());
    // Two polylines from the same start, ending just inside the disk at opposite ends.
    std::vector<size_t> starts;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].key == 1) starts.push_back(i);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], 0u);
    EXPECT_EQ(calls[starts[0]].cur, calls[starts[1]].cur);
    const Vector2 end1 = calls[starts[1] - 1].cur;
    const Vector2 end2 = calls.back().cur;
    for (const Vector2& e : {end1, end2}) EXPECT_NEAR(std::hypot(e[1], e[2]), 0.9, 0.002);
    EXPECT_LT(end1[2] * end2[2], 0);  // opposite directions
}

TEST(ImplicitCurveLine, AClosedCurveIsFollowedRoundAndOverlapsItsStart) {
    const TraceRun circle([](const Vector2& p) { return p[1] * p[1] + p[2] * p[2] - 0.25; });
    const std::vector<StoreCall> calls = Trace(implicitCurve, circle);
    // The first pass goes round until it meets the cells it flagged.
    double turned = 0;
    for (size_t i = 1; i < calls.size() && calls[i].key == 0; ++i)
        turned += std::fabs(std::remainder(
            std::atan2(calls[i].cur[2], calls[i].cur[1]) - std::atan2(calls[i].prev[2], calls[i].prev[1]),
            2 * std::numbers::pi));
    EXPECT_GT(turned, 2 * std::numbers::pi);
    EXPECT_LT(turned, 2.5 * std::numbers::pi);
}

// The circle of radius 1/2 whose values above y = 0.1 carry noise of
// amplitude 0.1, as a function does that is smaller than its rounding
// there, with that amplitude as the bound on its rounding, and the tiny
// rounding of its evaluation below.
double NoisyCircle(const Vector2& p) {
    const double circle = p[1] * p[1] + p[2] * p[2] - 0.25;
    return p[2] > 0.1 ? circle + 0.1 * std::sin(997 * p[1]) * std::cos(1013 * p[2]) : circle;
}
Bounded NoisyCircleRounding(const Vector2& p) { return {NoisyCircle(p), p[2] > 0.1 ? 0.1 : 0x1p-50}; }

// Where the bound on the rounding of F, against its slope, leaves its zeros
// undecided within a flag cell, nothing is traced: the circle is drawn
// below the noise and breaks off where it begins, which the tracer counts;
// without the bound it follows the noise's zeros over the upper half.
TEST(ImplicitCurveLine, WhereRoundingDecidesTheZerosNothingIsTraced) {
    const auto offTheCircle = [](const std::vector<StoreCall>& calls) {
        int off = 0;
        for (const StoreCall& c : calls) off += std::fabs(std::hypot(c.cur[1], c.cur[2]) - 0.5) > 1e-3;
        return off;
    };
    TraceRun noisy(NoisyCircle);
    int unresolved = -1;
    ASSERT_GT(offTheCircle(Trace(implicitCurve, noisy, &unresolved)), 100);
    EXPECT_EQ(unresolved, 0);

    noisy.rounding = NoisyCircleRounding;
    const std::vector<StoreCall> calls = Trace(implicitCurve, noisy, &unresolved);
    EXPECT_EQ(offTheCircle(calls), 0);
    EXPECT_GT(unresolved, 0);
    double lowest = 1, highest = -1;
    for (const StoreCall& c : calls) {
        lowest = std::min(lowest, c.cur[2]);
        highest = std::max(highest, c.cur[2]);
    }
    EXPECT_LT(lowest, -0.49);
    EXPECT_LE(highest, 0.1);
    EXPECT_GT(highest, 0.09);

    // Noise everywhere: nothing at all; rounding far below the slope
    // everywhere: the run without the bound.
    noisy.rounding = [](const Vector2& p) { return Bounded(NoisyCircle(p), 1.0); };
    EXPECT_TRUE(Trace(implicitCurve, noisy, &unresolved).empty());
    EXPECT_GT(unresolved, 0);
    TraceRun circle([](const Vector2& p) { return p[1] * p[1] + p[2] * p[2] - 0.25; });
    const std::vector<StoreCall> plain = Trace(implicitCurve, circle);
    circle.rounding = [](const Vector2& p) { return Bounded(p[1] * p[1] + p[2] * p[2] - 0.25, 0x1p-50); };
    EXPECT_EQ(Trace(implicitCurve, circle, &unresolved), plain);
    EXPECT_EQ(unresolved, 0);
}

TEST(ImplicitCurveLine, ARunDoesNotDependOnTheRunsBefore) {
    // A run with 800 flag cells per side flags the row of cells that a run
    // with 400 crosses beyond the box, where its region (a disk of radius 2) goes on.
    const TraceRun earlier =
        TraceRun([](const Vector2& p) { return p[2] + 0.44875; }, nullptr, Disk(2.0)).Cells(61, 800);
    const TraceRun later = TraceRun([](const Vector2& p) { return p[2] - 0.1025; }, nullptr, Disk(2.0)).Cells(61, 400);
    const auto fresh = FreshTracer();
    const std::vector<StoreCall> alone = Trace(*fresh, later);
    const auto used = FreshTracer();
    Trace(*used, earlier);
    EXPECT_EQ(Trace(*used, later), alone);
    // The later line is followed to the disk's edge on both sides.
    double reach = 0;
    for (const StoreCall& s : alone) reach = std::max(reach, s.cur[1]);
    EXPECT_GT(reach, 1.99);
}

TEST(ImplicitCurveLine, CellCountsAboveTheGridsAreCut) {
    const TraceRun circle([](const Vector2& p) { return p[1] * p[1] + p[2] * p[2] - 0.25; });
    EXPECT_EQ(Trace(implicitCurve, TraceRun(circle).Cells(100, 1000)),
              Trace(implicitCurve, TraceRun(circle).Cells(61, 800)));
}

TEST(ImplicitCurveLine, FailingCallbacks) {
    // Two circles; the sink fails on its third call, in the first curve.
    const R2ToR1Function twoCircles = [](const Vector2& p) {
        return (std::hypot(p[1] + 0.5, p[2]) - 0.3) * (std::hypot(p[1] - 0.5, p[2]) - 0.3);
    };
    std::vector<Vector2> stored;
    implicitCurve.ComputeImplicitCurve(
        twoCircles, nullptr, nullptr,
        [&stored](const Vector2&, const Vector2& cur, int32_t) {
            stored.push_back(cur);
            if (stored.size() == 3) throw Exception("sink failed");
        },
        Vector2(-1.0, -1.0), Vector2(1.0, 1.0), 61, 600);
    bool left = false, right = false;
    for (const Vector2& p : stored) (p[1] < 0 ? left : right) = true;
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);  // the run went on after the failed curve

    // A failure while start points are sought ends the run and reaches the caller.
    const R2ToR1Function failsRight = [](const Vector2& p) {
        if (p[1] > 0.5) throw Exception("no value");
        return p[1];
    };
    EXPECT_THROW(Trace(implicitCurve, TraceRun(failsRight)), Exception);

    EXPECT_THROW(Trace(implicitCurve, TraceRun(nullptr)), Exception);
    TraceRun emptyBox([](const Vector2& p) { return p[1]; });
    emptyBox.maxCorner = emptyBox.minCorner;
    EXPECT_THROW(Trace(implicitCurve, emptyBox), Exception);
}

// ---- Parabolic locus of a weakly curved point -----------------------------

std::vector<StoreCall> ParabolicLocus(const SecondFundamentalForm& ff) {
    return Trace(implicitCurve,
                 TraceRun([&ff](const Vector2& p) { return GaussCurvVeronese(ff, p); }, nullptr,
                          [](double& depth, const Vector2& p) { return CheckRangeStereogrCoord(depth, p); }));
}

TEST(ImplicitCurveLine, TheParabolicLocusOfAWeaklyCurvedPointIsTracedAsAtUnitScale) {
    TMapR3R6 map(TMapR3R6::DerivativesFrom{testmaps::SourceOf(testmaps::DefaultMap)}, 10);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0.1, -0.2, 0.0), 10));
    const SecondFundamentalForm unit = map;
    const std::vector<StoreCall> reference = ParabolicLocus(unit);
    ASSERT_GT(reference.size(), 500u);
    for (double c : {1e-3, 1e-4, 1e-5}) {
        SCOPED_TRACE(c);
        SecondFundamentalForm weak = unit;
        for (double& x : weak.bb.e) x *= c;
        const std::vector<StoreCall> calls = ParabolicLocus(weak);
        // The same curves, within about one step of the tracer.
        for (const StoreCall& s : calls) ASSERT_LE(DistanceToTrace(s.cur, reference), 0.02);
        for (const StoreCall& s : reference) ASSERT_LE(DistanceToTrace(s.cur, calls), 0.02);
        // Away from the equator, where a curve's last point is pulled back
        // into the region uncorrected, every point is a zero of the curvature.
        for (const StoreCall& s : calls) {
            double depth;
            CheckRangeStereogrCoord(depth, s.cur);
            if (depth > 0.01) {
                EXPECT_LE(std::fabs(GaussCurvVeronese(weak, s.cur)) * c * c, 1e-6);
            }
        }
    }
}

// ---- Special points of the asymptotic locus --------------------------------

TEST(ImplicitCurveLine, TheAsymptoticLocusOfThreeParabolasCarriesItsSpecialPoints) {
    // T(x) = diag(2 x1, 2 x2, 2 x3): the locus is x1 x2 x3 = 0 (the axes and the
    // equator); where two coordinates vanish T has rank 1: the centre and the
    // equator points (+-1, 0), (0, +-1), antipodes standing for each other.
    TMapR3R6 map(TMapR3R6::DerivativesFrom{testmaps::SourceOf(testmaps::Parabolas)}, 10);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0, 0, 0), 10));
    std::vector<Vector2> special;
    int segments = 0;
    implicitCurve.ComputeImplicitCurve(
        [&map](const Vector2& p) { return map.AsymptoticFunctionStereogrCoord(p); },
        [&map](const Vector2& p) { return map.AsymptoticFunctionStereogrCoordGrad(p); },
        [&map](double& depth, const Vector2& p) { return map.CheckRangeStereogrCoord(depth, p); },
        [&](const Vector2& prev, const Vector2& cur, int32_t key) {
            Vector2 p;
            if (key != 0) return;
            ++segments;
            if (SpecialPointOnSegment(map, prev, cur, p)) special.push_back(p);
        },
        Vector2(-1.0, -1.0), Vector2(1.0, 1.0), 41, 400);
    EXPECT_GT(segments, 300);
    ASSERT_FALSE(special.empty());
    bool centre = false, equator = false;
    for (const Vector2& p : special) {
        const double r = std::hypot(p[1], p[2]);
        EXPECT_TRUE(r < 1e-6 || (std::fabs(r - 1) < 1e-6 && std::fabs(p[1] * p[2]) < 1e-6))
            << "(" << p[1] << ", " << p[2] << ")";
        (r < 0.5 ? centre : equator) = true;
    }
    EXPECT_TRUE(centre);
    EXPECT_TRUE(equator);
}

}  // namespace
