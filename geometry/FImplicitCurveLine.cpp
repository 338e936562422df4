#include "geometry/FImplicitCurveLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/Exception.h"

TImplicitCurveLine implicitCurve;

namespace {

using L = long double;

// Set-up: samples per side of the box for the size of F.
constexpr int sizeSamplesPerSide = 10;
constexpr double sizeSumStart = 1e-15;
using SizeSamples = std::array<double, sizeSamplesPerSide * sizeSamplesPerSide>;
// verySmallF lies between minErr and this after every correction.
constexpr double largestTolerance = 1e-10;
// minErr, as a share of the size of F: 64 units in the last place. Each
// correction asks for a tenth of the value it starts from, and each success
// sets the next tolerance to a hundredth of the values it met, so that on a
// straight stretch of the curve, where the predictor lands on the curve and
// F is rounding noise, the tolerance would fall below that noise and the
// curve would end where no value happens to be small enough.
constexpr double smallestToleranceShare = 64 * 0x1p-52;
// Half step of the five-point difference gradient.
constexpr double gradientStep = 0.0002;
// No tangent where the gradient is at most this long.
constexpr double flatGradient = 1e-24;
// Newton: a direction this close to the level line gives no step; at most
// this many steps, so that a correction always ends.
constexpr double tinyProduct = 1e-60;
constexpr int maxNewtonSteps = 100;
// Every fifth Newton step is doubled and exempt from the shrinking rule.
constexpr int doubledStepPeriod = 5;
constexpr double shrinkingRule = 0.9;
constexpr double firstStepShare = 0.3;
// Bisection on a line: its bound, and the height below which a plateau of F
// (a value met again exactly) counts as the zero, as a share of the mean |F|.
constexpr int maxHalvings = 100;
constexpr double plateauShare = 1e-6;
// Predictor: tries with steps shortened by this factor.
constexpr int predictorTries = 8;
constexpr double predictorShrink = 0.8;
// A pass pulls a point that left the region back in this many rounds.
constexpr int pullBackRounds = 20;
constexpr double pullBackMargin = 1e-18;
// A pass ends after this many consecutive long moves into flagged cells, or
// this many consecutive moves within a cell and its edge neighbours.
constexpr int maxHits = 4;
constexpr int maxShorts = 50;
// The bounds on the rounding of F are taken this many times over, for the
// rounding of the bounds' own arithmetic.
constexpr double roundingMargin = 2;

Vector2 Along(const Vector2& x, double t, const Vector2& d) { return Vector2(x[1] + t * d[1], x[2] + t * d[2]); }
double Dot2(const Vector2& a, const Vector2& b) { return static_cast<double>(L(a[1]) * b[1] + L(a[2]) * b[2]); }
bool Finite(const Vector2& x) { return std::isfinite(x[1]) && std::isfinite(x[2]); }

// Trunc(x) for x >= 0 and Trunc(x) - 1 below; values far out of the grid
// (and NaN) become indices that are out of range as well.
int FloorIndex(double x) {
    constexpr double farOut = 1e9;
    if (!(x > -farOut)) return -1;
    if (x >= farOut) return static_cast<int>(farOut);
    const double t = std::trunc(x);
    return static_cast<int>(x >= 0 ? t : t - 1);
}

// The exponent of the median of the first count samples; 0 without one. A
// copy of the samples: the mean adds them up in the order they were taken.
int ExponentToTrace(SizeSamples sizes, int count) {
    if (count == 0) return 0;
    const auto middle = sizes.begin() + count / 2;
    std::nth_element(sizes.begin(), middle, sizes.begin() + count);
    return *middle == 0 ? 0 : std::ilogb(*middle);
}

int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

bool InFlagRange(int i, int j, int side) { return i >= 0 && j >= 0 && i < side && j < side; }

}  // namespace

int TImplicitCurveLine::ComputeImplicitCurve(R2ToR1Function theF0, R2toR2Function theF0grad, InRange2DFunction InRange0,
                                             StoreSegmentProcedure2D Store0, const Vector2& minCorner0,
                                             const Vector2& maxCorner0, int ppLine0, int flagsPLine0,
                                             R2ToBoundedFunction theF0Rounding) {
    if (!theF0 || !Store0) throw Exception("The curve tracer needs a function and a segment sink");
    for (int k = 1; k <= 2; ++k)
        if (!std::isfinite(minCorner0[k]) || !std::isfinite(maxCorner0[k]) || !(minCorner0[k] < maxCorner0[k]))
            throw Exception("The curve tracer needs a box of positive finite size");
    if (ppLine0 < 1 || flagsPLine0 < 1) throw Exception("The curve tracer needs at least one cell per side");

    theF = std::move(theF0);
    theFGrad = std::move(theF0grad);
    InRange = std::move(InRange0);
    Store = std::move(Store0);
    theFRounding = std::move(theF0Rounding);
    // The callbacks are released when the run ends, however it ends.
    struct Release {
        TImplicitCurveLine& t;
        ~Release() {
            t.theF = nullptr;
            t.theFGrad = nullptr;
            t.InRange = nullptr;
            t.Store = nullptr;
            t.theFRounding = nullptr;
        }
    } release{*this};
    unresolved = 0;

    SetUpCurveData(minCorner0, maxCorner0, ppLine0, flagsPLine0);
    for (int i = 0; i < ppLine; ++i)
        for (int j = 0; j < ppLine; ++j) {
            Vector2 p;
            if (!FindStartPointInCell(i, j, p)) continue;
            int fi, fj;
            FlagCellOf(p, fi, fj);
            if (InFlagRange(fi, fj, flagsPLine) && !Flag(fi, fj)) TraceCurveFrom(p, fi, fj);
        }
    return unresolved;
}

void TImplicitCurveLine::SetUpCurveData(const Vector2& minCorner0, const Vector2& maxCorner0, int ppLine0,
                                        int flagsPLine0) {
    minCorner = minCorner0;
    maxCorner = maxCorner0;
    ppLine = std::min(ppLine0, maxSearchCells);
    flagsPLine = std::min(flagsPLine0, maxFlagCells);
    for (int k = 1; k <= 2; ++k) {
        halfEdges[k] = (maxCorner[k] - minCorner[k]) / 2;
        center[k] = (maxCorner[k] + minCorner[k]) / 2;
        step2D[k] = 2 * halfEdges[k] / ppLine;
        flagStep[k] = 2 * halfEdges[k] / flagsPLine;
        auto& lines = coordVert[k - 1];
        lines[0] = minCorner[k];
        for (int m = 1; m <= ppLine; ++m) lines[m] = lines[m - 1] + step2D[k];
    }
    // Every flag, so that no run depends on the runs before it.
    alreadyUsed.fill(false);

    // The size of F over the box, from |F| at the centres of a 10 x 10
    // subdivision. Samples that raise or are not finite are skipped.
    SizeSamples sizes{};
    int count = 0;
    for (int a = 1; a <= sizeSamplesPerSide; ++a)
        for (int b = 1; b <= sizeSamplesPerSide; ++b) {
            const Vector2 p(minCorner[1] + (2 * a - 1) * halfEdges[1] / sizeSamplesPerSide,
                            minCorner[2] + (2 * b - 1) * halfEdges[2] / sizeSamplesPerSide);
            double f;
            try {
                f = std::fabs(theF(p));
            } catch (const std::exception&) {
                f = NAN;
            }
            if (std::isfinite(f)) sizes[static_cast<size_t>(count++)] = f;
        }
    // The tolerances below are made for a function whose typical value is of
    // order one: F is traced divided by the power of two of its median
    // sample. That is exact, but for samples so far from the median that the
    // division leaves the range of doubles, and it keeps every zero, so that
    // F times any power of two gives the same run.
    fExponent = ExponentToTrace(sizes, count);
    // meanF: the sum of the samples of the function traced, the largest left
    // out, over 101 less the skipped samples.
    L sum = sizeSumStart;
    double largest = 0;
    for (int n = 0; n < count; ++n) {
        const double f = std::ldexp(sizes[static_cast<size_t>(n)], -fExponent);
        sum += f;
        if (f > largest) largest = f;
    }
    const int divisor = count + 1;
    radius = std::hypot(halfEdges[1], halfEdges[2]) / flagsPLine;
    meanF = static_cast<double>((sum - largest) / divisor);
    minErr = smallestToleranceShare * meanF;
    maxErr = largestTolerance * std::max(1.0, meanF);
    verySmallF = std::min(std::max(1e-6 * meanF, minErr), maxErr);
}

bool TImplicitCurveLine::FindStartPointInCell(int i, int j, Vector2& start) {
    // Any finite sample may be the best: no bar assumes a size of F.
    double best = INFINITY;
    Vector2 bestPoint;
    bool found = false;
    for (double ra : coordRatios)
        for (double rb : coordRatios) {
            const Vector2 p(coordVert[0][i] + ra * step2D[1], coordVert[1][j] + rb * step2D[2]);
            const double f = std::fabs(ValueOfF(p));
            if (f < best) {
                best = f;
                bestPoint = p;
                found = true;
            }
        }
    if (!found) return false;
    bool admissible;
    DepthOf(bestPoint, &admissible);
    return admissible && ConvergeToCurve(bestPoint, bestPoint, true, start);
}

double TImplicitCurveLine::DepthOf(const Vector2& p, bool* admissible) {
    double depth = 0;
    bool ok;
    if (InRange) {
        ok = InRange(depth, p);
    } else {
        depth = std::min(halfEdges[1] - std::fabs(p[1] - center[1]), halfEdges[2] - std::fabs(p[2] - center[2]));
        ok = depth > 0;
    }
    if (!std::isfinite(depth)) {
        depth = 0;
        ok = false;
    }
    if (admissible) *admissible = ok;
    return depth;
}

void TImplicitCurveLine::FlagCellOf(const Vector2& p, int& i, int& j) const {
    i = FloorIndex((p[1] - minCorner[1]) / flagStep[1]);
    j = FloorIndex((p[2] - minCorner[2]) / flagStep[2]);
}

// F divided by 2^fExponent, of the tracer's size; the division is left out
// where F is of that size already.
double TImplicitCurveLine::ValueOfF(const Vector2& x) {
    const double f = theF(x);
    return fExponent == 0 ? f : std::ldexp(f, -fExponent);
}

Vector2 TImplicitCurveLine::GradientOfF(const Vector2& x) {
    if (theFGrad) {
        const Vector2 g = theFGrad(x);
        return fExponent == 0 ? g : Vector2(std::ldexp(g[1], -fExponent), std::ldexp(g[2], -fExponent));
    }
    Vector2 g;
    for (int k = 1; k <= 2; ++k) {
        auto at = [&](double offset) {
            Vector2 y = x;
            y[k] += offset;
            return L(ValueOfF(y));
        };
        const L plus1 = at(gradientStep), minus1 = at(-gradientStep);
        const L minus2 = at(-2 * gradientStep), plus2 = at(2 * gradientStep);
        g[k] = static_cast<double>((8 * (plus1 - minus1) + minus2 - plus2) / (12 * gradientStep));
    }
    return g;
}

bool TImplicitCurveLine::TangentStep(const Vector2& x, Vector2& step) {
    const Vector2 g = GradientOfF(x);
    const double n = std::hypot(g[1], g[2]);
    if (!(n > flatGradient) || !std::isfinite(n)) return false;
    // Tangent to the level line, from 3 radius long for a flat F to 5 radius for a steep one.
    const double len = (5 * n + 6) * radius / ((2 + n) * n);
    step = Vector2(-len * g[2], len * g[1]);
    return Finite(step);
}

// The change of F over a flag cell across the level line, less what the
// rounding at both ends can account for, is the slope that F certainly has
// there; the rounding at x moves the zero by at most its bound over that
// slope, which must stay within the cell.
bool TImplicitCurveLine::ResolvedAt(const Vector2& x, const Vector2& along) {
    if (!theFRounding) return true;
    const double cell = std::min(flagStep[1], flagStep[2]);
    const double share = cell / std::hypot(along[1], along[2]);
    const Bounded at = theFRounding(x);
    const Bounded across = theFRounding(Vector2(x[1] + share * along[2], x[2] - share * along[1]));
    const double change = std::fabs(across.value - at.value) - roundingMargin * (at.error + across.error);
    // Written so that a value or a bound that is not a number fails too.
    if (change > roundingMargin * at.error) return true;
    ++unresolved;
    return false;
}

bool TImplicitCurveLine::ConvergeToCurve(const Vector2& p, const Vector2& q, bool alongGradient, Vector2& r) {
    // Without the gradient, the search runs on the line through p across the chord from q.
    Vector2 d(p[2] - q[2], q[1] - p[1]);
    Vector2 x = p;
    double f = ValueOfF(x);
    if (!std::isfinite(f)) return false;
    L sumF = std::fabs(f);
    int n = 1;
    // A correction ends within a search cell's diagonal of where it began.
    // Farther, its steps have run to another part of the zero set (or, for a
    // function that is small far away, to no zero at all), and the point
    // would be joined to the curve by a chord across whatever lies between.
    const double reach = std::hypot(step2D[1], step2D[2]);
    auto succeed = [&] {
        if (std::hypot(x[1] - p[1], x[2] - p[2]) > reach) return false;
        r = x;
        verySmallF = std::min(std::max(static_cast<double>(0.01L * sumF / n), minErr), maxErr);
        return true;
    };
    if (std::fabs(f) < verySmallF) return succeed();
    verySmallF = std::min(std::max(0.1 * std::fabs(f), minErr), maxErr);

    double lastLen = firstStepShare * reach;
    for (int steps = 0; steps < maxNewtonSteps; ++steps) {
        const Vector2 x0 = x;
        const double f0 = f;
        const double prevLen = lastLen;
        const Vector2 g = GradientOfF(x);
        if (alongGradient) d = g;
        const double gd = Dot2(g, d);
        if (!std::isfinite(gd) || std::fabs(gd) < tinyProduct) return false;
        const bool doubled = n % doubledStepPeriod == 0;
        const double t = doubled ? 2 * (-f / gd) : -f / gd;
        x = Along(x0, t, d);
        lastLen = std::hypot(t * d[1], t * d[2]);
        if (!Finite(x)) return false;
        f = ValueOfF(x);
        if (!std::isfinite(f)) return false;
        sumF += std::fabs(f);
        const bool tooLong = !doubled && lastLen > shrinkingRule * prevLen;
        ++n;
        if (std::fabs(f) < verySmallF) return succeed();
        if (!tooLong && f * f0 < -tinyProduct) {
            f = BisectOnLine(x0, d, x, f, f0, t);
            return std::fabs(f) <= verySmallF && succeed();
        }
        if (tooLong) return false;
    }
    return false;
}

double TImplicitCurveLine::BisectOnLine(const Vector2& base, const Vector2& d, Vector2& x, double fFar, double fBase,
                                        double tFar) {
    double lo = 0, fLo = fBase;
    double hi = tFar, fHi = fFar;
    x = base;
    double fm = fBase;
    for (int halvings = 0; fLo * fHi < 0 && halvings < maxHalvings; ++halvings) {
        const double mid = (lo + hi) / 2;
        x = Along(base, mid, d);
        fm = ValueOfF(x);
        if (!std::isfinite(fm)) return fm;
        // F met again exactly: the halves no longer shrink or F is flat here.
        // That is the zero only where F is small; a jump of F is no zero.
        if ((fm == fLo || fm == fHi) && std::fabs(fm) <= plateauShare * meanF) {
            verySmallF = 10 * std::fabs(fm);
            break;
        }
        if (std::fabs(fm) < verySmallF) break;
        if (fm * fLo > 0) {
            lo = mid;
            fLo = fm;
        } else {
            hi = mid;
            fHi = fm;
        }
    }
    return fm;
}

bool TImplicitCurveLine::NextCurvePoint(const Vector2& x, Vector2& tan, Vector2& next) {
    Vector2 s;
    if (!TangentStep(x, s)) return false;
    if (Dot2(s, tan) < 0) s = Vector2(-s[1], -s[2]);  // keep the direction of travel
    for (int k = 1; k <= predictorTries; ++k) {
        const Vector2 y = Along(x, std::pow(predictorShrink, k - 1), s);
        if (ConvergeToCurve(y, x, false, next)) {
            tan = s;
            return true;
        }
    }
    return false;
}

bool TImplicitCurveLine::MarkCellsOnLine(int i0, int j0, int i1, int j1) {
    Flag(i0, j0) = true;
    if (i1 == i0 && j1 == j0) return false;
    bool hit = false;
    auto visit = [&](int i, int j) {
        bool& flag = Flag(i, j);
        if (flag) hit = true;
        flag = true;
    };
    const int di = i1 - i0, dj = j1 - j0;
    if (std::abs(di) >= std::abs(dj)) {
        const double slope = static_cast<double>(dj) / di;
        const int dir = di > 0 ? 1 : -1;
        for (int k = dir; k != di + dir; k += dir) visit(i0 + k, RoundEven(j0 + k * slope));
    } else {
        const double slope = static_cast<double>(di) / dj;
        const int dir = dj > 0 ? 1 : -1;
        for (int k = dir; k != dj + dir; k += dir) visit(RoundEven(i0 + k * slope), j0 + k);
    }
    return hit;
}

void TImplicitCurveLine::TraceCurveFrom(const Vector2& p0, int i0, int j0) {
    try {
        Vector2 s;
        if (!TangentStep(p0, s)) {
            // No direction to follow: a lone start, and the cell stays open.
            // Without a slope no zero there can be told from rounding.
            if (theFRounding) ++unresolved;
            else Store(p0, p0, 1);
            return;
        }
        // Rounding decides the zero here: nothing to follow, the cell stays open.
        if (!ResolvedAt(p0, s)) return;
        const double depth0 = DepthOf(p0);
        if (depth0 > 0) {
            // The first pass heads against the tangent step, the second along it.
            for (const double sign : {-1.0, 1.0}) {
                if (!TracePass(p0, depth0, i0, j0, Vector2(sign * s[1], sign * s[2]))) break;
                Flag(i0, j0) = false;
            }
        }
    } catch (const std::exception&) {
        // A failing callback ends this curve only; what was stored stays.
    }
    Flag(i0, j0) = true;
}

bool TImplicitCurveLine::TracePass(const Vector2& p0, double depth0, int i0, int j0, const Vector2& s) {
    Store(p0, p0, 1);
    Vector2 tan = s;
    Vector2 cur = p0;
    Vector2 next;
    if (!NextCurvePoint(cur, tan, next)) return false;
    double depth = depth0;
    int hits = 0, shorts = 0;
    int ci = i0, cj = j0;
    for (;;) {
        const double prevDepth = depth;
        depth = DepthOf(next);
        bool last = false;
        if (depth <= 0) {
            // Left the region: the last segment ends at a point pulled back inside.
            last = true;
            if (depth < 0) {
                const double ratio = (prevDepth - pullBackMargin) / (prevDepth - depth);
                for (int k = 1; depth < 0 && k <= pullBackRounds; ++k) {
                    const double share = (1 - static_cast<double>(k) / pullBackRounds) * ratio;
                    next = Vector2(cur[1] + share * (next[1] - cur[1]), cur[2] + share * (next[2] - cur[2]));
                    depth = DepthOf(next);
                }
            }
        }
        if (depth > 0) {
            if (!ResolvedAt(next, tan)) return true;  // the curve breaks off where rounding decides it
            const int pi = ci, pj = cj;
            FlagCellOf(next, ci, cj);
            if (!InFlagRange(ci, cj, maxFlagCells + 1)) return true;
            Store(cur, next, 0);
            if (std::abs(ci - pi) + std::abs(cj - pj) > 1) {
                hits = MarkCellsOnLine(pi, pj, ci, cj) ? hits + 1 : 0;
                shorts = 0;
                if (hits >= maxHits) return true;  // closed on itself or ran into an earlier curve
            } else if (++shorts >= maxShorts) {
                return true;  // stalls
            }
        }
        if (last) return true;
        cur = next;
        if (!NextCurvePoint(cur, tan, next)) return true;
    }
}
