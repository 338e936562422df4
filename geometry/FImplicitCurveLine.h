#pragma once
// The implicit curve tracer: finds and follows the zero set of a function F
// of two variables inside an axis-parallel box, optionally restricted to a
// region, and hands the curves to a sink as polylines, in the order found.
//
// A coarse grid of search cells (at most 61 per side) is scanned for start
// points; a fine grid of flag cells (at most 800 per side) records where
// traced curves have passed, so that a curve met again from another search
// cell is followed only until it runs into cells already crossed. From each
// start point the curve is followed both ways by a predictor-corrector
// continuation (a tangent step, then Newton on a line across the curve, with
// bisection when it brackets a sign change, ending within a search cell's
// diagonal of where it began), under tolerances that adapt to the size of F
// over the box. F is traced divided by the power of two of its median
// value over the box, so that those tolerances, made for values of order
// one, hold whatever its scale: F times any power of two gives the same run.
//
// Given a bound on the rounding of F, a point is traced only where that
// rounding, set against the slope of F, cannot move the zero by more than a
// flag cell: a start point elsewhere is not followed, and a curve breaks off
// where it runs into such a stretch, so that a function that is rounding
// noise on part of the box is traced on the rest only, at no more cost.
//
// One run at a time per instance, on one thread (the tangent space window's,
// the main thread); the callbacks must not start another run of the same
// instance. The flag grid and the grid lines live in the instance, so that a
// run allocates nothing of its own.
#include <array>
#include <cstdint>
#include <functional>

#include "geometry/RunningErrorBound.h"
#include "geometry/VectorsAndUtil.h"

// Writes into depth a margin to the region's edge (positive inside, negative
// outside) and tells whether p is admissible.
using InRange2DFunction = std::function<bool(double& depth, const Vector2& p)>;

// Key 1: a polyline starts at currentX (prevX equals currentX). Key 0: the
// current polyline continues with the segment from prevX to currentX.
using StoreSegmentProcedure2D = std::function<void(const Vector2& prevX, const Vector2& currentX, int32_t key)>;

// A function with the zeros of F (F itself, or F times a positive factor)
// as double arithmetic evaluates it, with the bound on that evaluation's
// rounding.
using R2ToBoundedFunction = std::function<Bounded(const Vector2& p)>;

class TImplicitCurveLine {
public:
    static constexpr int maxSearchCells = 61;
    static constexpr int maxFlagCells = 800;

    // Traces every curve of the zero set of theF0 found in the box
    // [minCorner0, maxCorner0]; its only output is the sequence of Store0
    // calls. theF0grad may be empty (then a difference stencil serves) and
    // InRange0 too (then the region is the box). ppLine0 search cells and
    // flagsPLine0 flag cells per side, cut to 61 and 800. Raises Exception for
    // a missing F or sink, a box that is empty or not finite, or a cell count
    // below 1. Exceptions of the callbacks during the search for start points
    // end the run and reach the caller; while a curve is followed they end
    // that curve only, keeping what was stored. With theF0Rounding only
    // points whose zero its rounding does not decide are traced (see above);
    // the result is how many zeros of F were found but left for that reason:
    // start points and the points where a curve broke off. Without it, 0.
    int ComputeImplicitCurve(R2ToR1Function theF0, R2toR2Function theF0grad, InRange2DFunction InRange0,
                             StoreSegmentProcedure2D Store0, const Vector2& minCorner0, const Vector2& maxCorner0,
                             int ppLine0, int flagsPLine0, R2ToBoundedFunction theF0Rounding = nullptr);

private:
    void SetUpCurveData(const Vector2& minCorner0, const Vector2& maxCorner0, int ppLine0, int flagsPLine0);
    bool FindStartPointInCell(int i, int j, Vector2& start);
    void TraceCurveFrom(const Vector2& p0, int i0, int j0);
    // One pass of TraceCurveFrom from p0 along s; false when its first step fails.
    bool TracePass(const Vector2& p0, double depth0, int i0, int j0, const Vector2& s);
    bool NextCurvePoint(const Vector2& x, Vector2& tan, Vector2& next);
    bool TangentStep(const Vector2& x, Vector2& step);
    // Whether the rounding of F cannot move its zero at x by more than a flag
    // cell; along is a step tangent to the level line there. Counts the
    // points it refuses.
    bool ResolvedAt(const Vector2& x, const Vector2& along);
    // F and its gradient as traced: divided by 2^fExponent.
    double ValueOfF(const Vector2& x);
    Vector2 GradientOfF(const Vector2& x);
    bool ConvergeToCurve(const Vector2& p, const Vector2& q, bool alongGradient, Vector2& r);
    double BisectOnLine(const Vector2& base, const Vector2& d, Vector2& x, double fFar, double fBase, double tFar);
    bool MarkCellsOnLine(int i0, int j0, int i1, int j1);
    // The region's depth of p; a value that is not finite counts as 0 (outside).
    double DepthOf(const Vector2& p, bool* admissible = nullptr);
    void FlagCellOf(const Vector2& p, int& i, int& j) const;
    bool& Flag(int i, int j) { return alreadyUsed[static_cast<size_t>(i) * (maxFlagCells + 1) + j]; }

    R2ToR1Function theF;
    R2toR2Function theFGrad;
    InRange2DFunction InRange;
    StoreSegmentProcedure2D Store;
    R2ToBoundedFunction theFRounding;
    int unresolved = 0;  // zeros left this run because rounding decides them
    std::array<bool, (maxFlagCells + 1) * (maxFlagCells + 1)> alreadyUsed{};  // [first index][second index]
    static constexpr std::array<double, 3> coordRatios = {1.0 / 6, 1.0 / 2, 5.0 / 6};
    std::array<std::array<double, maxSearchCells + 1>, 2> coordVert{};  // search-grid lines per coordinate
    Vector2 minCorner, maxCorner;
    Vector2 step2D;  // size of a search cell
    Vector2 flagStep;  // size of a flag cell
    Vector2 halfEdges;
    Vector2 center;
    int ppLine = 1;
    int flagsPLine = 1;
    double verySmallF = 0.0;  // acceptance tolerance on |F|, within [minErr, maxErr] after a correction
    double radius = 0.0;  // step scale: half the diagonal of a flag cell
    double minErr = 0.0;  // floor of verySmallF: the rounding of values of F's size
    double maxErr = 0.0;  // ceiling of verySmallF after a correction
    double meanF = 0.0;  // size of F / 2^fExponent over the box: its samples less the largest, over their count + 1
    int fExponent = 0;  // F is traced divided by 2^fExponent, the power of two of its median over the box
};

// The program's one tracer.
extern TImplicitCurveLine implicitCurve;
