#pragma once
// The geometry of a map f = (x1, ..., x6) from the (u, v, w) domain into
// six-space: at a point, the first and second partial derivatives, the
// orthonormal tangent and normal frames, the second fundamental form II in
// those frames, the Veronese of curvature (image of the unit tangent sphere
// under x -> II(x, x), shifted by the mean curvature vector H) and the
// invariants painted in the domain panel.
//
// The computations are free functions of the derivative data, so that they
// can be checked against explicit maps; TMapR3R6 runs them on the data of
// the six coordinate evaluators and keeps the drawing data of the current point.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/PointData.h"
#include "geometry/VectorsAndUtil.h"

class TEvaluator_32;

// Three vectors of six-space indexed from 1: partial derivatives or a frame.
struct Vector6x3 {
    std::array<Vector6, 3> e{};
    Vector6& operator[](int a) { return e[a - 1]; }
    const Vector6& operator[](int a) const { return e[a - 1]; }
};

// A 3 x 3 array of vectors of six-space indexed (a, b) from 1: second partials.
struct Vector6x33 {
    std::array<Vector6, 9> e{};
    Vector6& operator()(int a, int b) { return e[(a - 1) * 3 + (b - 1)]; }
    const Vector6& operator()(int a, int b) const { return e[(a - 1) * 3 + (b - 1)]; }
};

// ---------------------------------------------------------------------------
// Point pipeline on explicit data.

// Second directional derivative of coordinate k (1..6): x holds the point,
// a first direction d and a second direction (nine values); r receives
// f_k(p), Df_k(p) d and the second derivative along the curve.
using SecondDerivativeSource = std::function<void(int k, const double* x, double r[3])>;

// Value, first and second partial derivatives of f at p from six second
// directional derivatives per coordinate (along e1, e2, e3, e1+e2, e1+e3,
// e2+e3); the mixed partials follow by polarisation.
template <class SecondD>
void PointDerivativesFromSecondD(const Vector3& p, SecondD&& secondD, Vector6& xx, Vector6x3& xp, Vector6x33& xs);

// gg(a, b) = <xp[a], xp[b]>.
void ComputeCoeffsFFF(const Vector6x3& xp, matrix33& gg);

// Gram-Schmidt on xp keeping the lower triangular change of basis:
// tt[a] = sum_b ttc(a, b) xp[b]. A vector whose first pass cancelled is
// orthogonalised twice, so the frame is orthonormal to rounding however
// nearly parallel the partial derivatives are. False (tt, ttc unusable)
// when a length of the first pass is at most 1e-15.
bool ComputeOrthonormalTangentBasis(const Vector6x3& xp, const matrix33& gg, Vector6x3& tt, matrix33& ttc);

// Orthonormal frame of the normal space from the canonical vectors whose
// projections on it are longest (the first of equal lengths wins).
void DefineOrthonormalNormalBasis(const Vector6x3& tt, Vector6x3& nn);

// Removes from each nn[k] its part along the tangent space, measured against
// the partial derivatives xp themselves (tt = ttc xp) rather than against
// tt. Where Gram-Schmidt cancelled, the small components of tt, and with
// them those of nn, are wrong by a unit in the last place of the large
// ones; the second derivatives along the directions of those small
// components can be large, and would carry that error into II. Nothing is
// done where the tangent frame did not cancel, nor to an nn[k] whose part
// is far above rounding: ttc then no longer represents tt to rounding.
void RemoveTangentLeak(const Vector6x3& xp, const matrix33& gg, const Vector6x3& tt, const matrix33& ttc,
                       Vector6x3& nn);

// II in the frames and the vectors the Veronese is built from (B_ab is the
// vector bb(a, b, .) of the normal space).
struct SecondFundamentalForm {
    matrix333 bb;  // bb(a, b, k) = <II(tt[a], tt[b]), nn[k]>, symmetric in a, b
    Vector3 bb1m2;  // (B11 - B22) / 2
    Vector3 bb12mTwo3;  // (B11 + B22 - 2 B33) / 4
    Vector3 meanCurv;  // H = (B11 + B22 + B33) / 3
};

void ComputeSecondFFGeneratingVectors(const Vector6x33& xs, const Vector6x3& nn, const matrix33& ttc,
                                      SecondFundamentalForm& ff);

// ---------------------------------------------------------------------------
// Veronese of curvature and invariants of a second fundamental form.

// sin and cos of i * step and of 2 i * step for i = 0..n, step = pi / n.
struct SinCosTable {
    explicit SinCosTable(int n);
    double step;
    std::vector<double> si, co, si2, co2;
};

// The functions of the angles t, s of a unit tangent vector
// x = (sin t cos s, sin t sin s, cos t) that the Veronese depends on.
struct VeroneseAngles {
    Extended sint, cost, sin2t, cos2t, sins, coss, sin2s, cos2s;
    static VeroneseAngles FromTable(const SinCosTable& tab, int i, int j);
    // Direct sines and cosines; the double angles from the identities.
    static VeroneseAngles At(Extended t, Extended s);
};

// V(t, s) - H = sin^2 t (bb1m2 cos 2s + B12 sin 2s) - (1/3 + cos 2t) bb12mTwo3
//             + sin 2t (B13 cos s + B23 sin s).
Vector3 VeronesePoint(const SecondFundamentalForm& ff, const VeroneseAngles& a);

// |bb1m2|^2 + |bb12mTwo3|^2 + |B12|^2 + |B13|^2 + |B23|^2: the squared size
// of the vectors that V - H and its tangents are made of.
Extended SquaredSizeOfVeronese(const SecondFundamentalForm& ff);

// Unit normal of the Veronese at (t, s) from dV/dt / 2 and dV/ds / (2 sin t)
// (so the poles still get one); the degenerate marker where they are dependent
// to far below rounding, whatever the size of the form. squaredSize is
// SquaredSizeOfVeronese(ff), taken once for all the normals of a form.
Vector3 VeroneseNormal(const SecondFundamentalForm& ff, const VeroneseAngles& a, Extended squaredSize);

// Box of the Veronese over the samples (i, j) = 0..n of the table.
void ComputeCube(const SecondFundamentalForm& ff, const SinCosTable& samples, Vector3& min3D, Vector3& max3D);

// ((|B11| + |B22| + |B33|) + 2 (|B12| + |B13| + |B23|)) / 3.
double MeanCurvatureEnergyOf(const SecondFundamentalForm& ff);

// Bounds on the error of the rows the ranks are counted on (bb12mTwo3,
// bb1m2, B12, B13, B23, B33) of the form that
// ComputeSecondFFGeneratingVectors made from xs, nn and ttc. `form` bounds
// every entry against the second fundamental form taken along the domain
// vectors ttc gives: the rounding of that computation, carried through its
// sums; the rounding of the derivatives xs and xp the evaluators returned;
// and the part of each normal vector that lies in the tangent space, which
// brings the tangential part of the second derivatives into the form. The
// span of all B_ab does not depend on the domain vectors, so that is all its
// rank needs. The traceless rows, though, are traceless against the frame's
// own Gram matrix, not the metric: against an orthonormal frame, row r of
// the five is off by a multiple of H of at most `veroneseTilt[r]` in
// addition. Sizes enter as they are, so the bounds scale with the data.
struct FormErrorBounds {
    double form = 0;
    std::array<double, 5> veroneseTilt{};
};
FormErrorBounds SecondFFErrorBound(const Vector6x3& xp, const Vector6x33& xs, const Vector6x3& tt, const Vector6x3& nn,
                                   const matrix33& ttc);

// VeronRank: dimension of the span of the Veronese directions (bb12mTwo3,
// bb1m2, B12, B13, B23); SecFFRank: dimension of the span of all B_ab. A
// direction counts only where it stands clear of the error its rows may
// carry (see FormErrorBounds), and never at or below 1e-15.
void SecondFFRanks(const SecondFundamentalForm& ff, const FormErrorBounds& errorBound, int& SecFFRank, int& VeronRank);

// ---------------------------------------------------------------------------

class TMapR3R6;
// The invariant painted in the domain panel, a method of the map (NormOfH or
// MeanCurvEnergy): false where it has no value. Being a method rather than a
// bound call, the same choice runs on any map: (map.*backF)(xDom, value).
using BackFunction = bool (TMapR3R6::*)(const Vector3& xDom, double& value);

// The drawing data of the current point: the form and the box of the Veronese
// relative to H. They change only when ComputeVeroneseData succeeds.
struct VeroneseDrawingData : SecondFundamentalForm {
    Vector3 min3DNorm;
    Vector3 max3DNorm;
};

class TMapR3R6 : public VeroneseDrawingData {
public:
    struct Callbacks {
        std::function<void()> clearStatusText;  // run on every ComputeVeroneseData
        std::function<void()> wash;  // run at a singular point, after clearStatusText
    };
    // Uniform numbers in [0, 1) for the perturbed retries of degenerate normals.
    using UniformRandom = std::function<double()>;
    static UniformRandom ClockSeededUniform();

    // Creates the six coordinate evaluators, which coordEvaluators shows while
    // the map lives (one such map at a time); grid is the mesh size (> 0).
    TMapR3R6(int grid, Callbacks callbacks, UniformRandom random = ClockSeededUniform());
    // A further map over the same formulas, for another thread: it takes its
    // derivatives from source, owns no evaluators and calls no window.
    struct DerivativesFrom {
        SecondDerivativeSource source;
    };
    TMapR3R6(DerivativesFrom derivatives, int grid);
    // A further map for another thread that runs evaluators of another owner
    // (copies of the coordinate evaluators, index 1..6), which must outlive
    // it: called directly, as the map's own are, rather than through a
    // source. It owns no evaluators and calls no window.
    struct RunningEvaluators {
        std::array<TEvaluator_32*, 7> evaluators;
    };
    TMapR3R6(RunningEvaluators running, int grid);
    ~TMapR3R6();
    TMapR3R6(const TMapR3R6&) = delete;
    TMapR3R6& operator=(const TMapR3R6&) = delete;

    // Takes the derivatives from source instead of the coordinate evaluators.
    void UseDerivativeSource(SecondDerivativeSource source);
    // Coordinate evaluator k (1..6) of a map that made them; raises for a
    // map that takes its derivatives from a source.
    const TEvaluator_32& Evaluator(int k) const;

    // Point pipeline on the per-point fields below.
    void PosFirstAndSecondDerivativesFR3R6(const Vector3& p);
    void ComputeCoeffsFFF();
    bool ComputeOrthonormalTangentBasis();
    // The normal frame from tt, its tangent leak removed against xp.
    void DefineOrthonormalNormalBasis();
    void ComputeSecondFFGeneratingVectors(SecondFundamentalForm& ff) const;

    // Makes xDom the current point of the drawing; false at a singular point
    // or where the data are not finite, leaving the drawing data as they were.
    bool ComputeVeroneseData(const Vector3& xDom, int grid);
    // Writes pos and nor of pd[i][j], i (along t), j (along s) = 0..gr.
    void ComputeVeroneseVertexes(pointDataGrid& pd);
    bool ComputeVeroneseInvariants(const Vector3& xDom, int& SecFFRank, int& VeronRank, double& Hnorm,
                                   double& MeanCurvEnerg);
    bool NormOfH(const Vector3& xDom, double& value);
    bool MeanCurvEnergy(const Vector3& xDom, double& value);

    // V(t, s) - H of the current point for (t, s) = (p[1], p[2]).
    Vector3 SecondFF(const Vector2& p) const;
    // det(u1 B^1 + u2 B^2 + u3 B^3 - I), B^k = bb(., ., k); the matrix stays in fm.
    double FocalLocusFunction(const Vector3& u);
    // Gradient of FocalLocusFunction at the point of its last call.
    Vector3 FocalLocusFunctionGrad(const Vector3& u) const;

    void InitializeSiCo();

    // Functions on the unit tangent sphere of the current point, in the
    // stereographic chart x(u, v) = (2u, 2v, 1 - u^2 - v^2) / (1 + u^2 + v^2)
    // of the hemisphere x3 >= 0 (tangent frame coordinates); (u, v) = pp.
    // They read bb only and write no field; the bodies and the same
    // mathematics as free functions of a form are in TangentSphereLoci.
    // Outside the unit disk they evaluate the other hemisphere.

    // Region of every trace: depth := 1.00001 - u^2 - v^2; true when positive.
    bool CheckRangeStereogrCoord(double& depth, const Vector2& p) const;
    // Gauss curvature of the surface V(u, v) = II(x, x); its zeros are the
    // parabolic locus. 1511724757.0 where V has no tangent plane.
    double GaussCurvVeronese(const Vector2& pp) const;
    // Components of N = Vu x Vv, whose common zeros are the singular locus, and their gradients.
    double NormalCompVeronese1(const Vector2& pp) const;
    double NormalCompVeronese2(const Vector2& pp) const;
    double NormalCompVeronese3(const Vector2& pp) const;
    Vector2 NormalCompVeronese1Grad(const Vector2& pp) const;
    Vector2 NormalCompVeronese2Grad(const Vector2& pp) const;
    Vector2 NormalCompVeronese3Grad(const Vector2& pp) const;
    // det T(x), T(x)[a, b] = sum_p x_p bb(p, a, b) the twisting matrix: its
    // zeros are the asymptotic locus.
    double AsymptoticFunctionStereogrCoord(const Vector2& pp) const;
    Vector2 AsymptoticFunctionStereogrCoordGrad(const Vector2& pp) const;
    // Sum of the three principal 2 x 2 minors of T(x).
    double AsymptoticSecondDegreeInvar(const Vector2& pp) const;
    Vector2 AsymptoticSecondDegreeInvarGrad(const Vector2& pp) const;
    // det T(x) for x = (sin th cos ph, sin th sin ph, cos th), pp = (th, ph).
    double AsymptoticFunctionSphericCoord(const Vector2& pp) const;
    Vector2 AsymptoticFunctionSphericCoordGrad(const Vector2& pp) const;
    // Numerical rank 0..3 of T(x) by sums of magnitudes against tol.
    int TwistingMatrixRank(const Vector2& pp, double tol) const;
    // Partial derivatives of V in the chart, in closed form.
    void FirstVeroneseDer(double u, double v, Vector3& xu, Vector3& xv) const;
    void FirstAndSecondVeroneseDer(double u, double v, Vector3& xu, Vector3& xv, Vector3& xuu, Vector3& xuv,
                                   Vector3& xvv) const;
    // First fundamental form of V: E = <Vu, Vu>, F = <Vu, Vv>, G = <Vv, Vv>.
    void FirstFFVeronese(const Vector2& pp, double& E, double& F, double& G) const;
    // A zero of the second component of N between pre and cur by bisection;
    // sp receives it and the result tells whether the third component is
    // below 0.001 there. False at once when the second components at pre and
    // cur have the same strict sign.
    bool SingularPointInSegment(Vector2& sp, const Vector2& pre, const Vector2& cur) const;

    // Per-point scratch of the last pipeline run.
    Vector6 xx;
    Vector6x3 xp;
    Vector6x33 xs;
    Vector6x3 tt;
    matrix33 ttc;
    Vector6x3 nn;
    matrix33 gg;
    matrix33 fm;

    const SinCosTable samples{20};  // 21 x 21 samples of the Veronese box
    int gr;  // mesh intervals per Veronese parameter
    SinCosTable mesh;  // angles of the mesh vertices

    BackFunction backF = &TMapR3R6::NormOfH;  // until the background menu switches it

private:
    // Steps 1-3 at p; false where the tangent frame fails or the data are not finite.
    bool TangentFrameAt(const Vector3& p);
    // Steps 4-5 after TangentFrameAt; false where the form is not finite.
    bool FormAtCurrentPoint(SecondFundamentalForm& ff);
    bool FormAt(const Vector3& p, SecondFundamentalForm& ff);
    // invariant of the form at xDom into value; false, value unchanged, where
    // the form or the invariant is not finite.
    bool InvariantAt(const Vector3& xDom, double (*invariant)(const SecondFundamentalForm&), double& value);

    Callbacks callbacks_;
    // Index 1..6; all null in a map that takes its derivatives from a source
    // or runs evaluators of another owner.
    std::array<std::unique_ptr<TEvaluator_32>, 7> evaluators;
    // The evaluators the pipeline runs where no source is set: its own or another owner's.
    std::array<TEvaluator_32*, 7> running_{};
    UniformRandom random_;
    SecondDerivativeSource derivativeSource_;
};

// The one geometry object of the program, created and freed by the main window.
extern TMapR3R6* theMap;

// The evaluators of the coordinate formulas x1..x6 of the map that made
// them, index 1..6 (0 unused): a view, null while no such map lives.
extern TEvaluator_32* coordEvaluators[7];

template <class SecondD>
void PointDerivativesFromSecondD(const Vector3& p, SecondD&& secondD, Vector6& xx, Vector6x3& xp, Vector6x33& xs) {
    static constexpr double directions[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    double x[9] = {p[1], p[2], p[3], 0, 0, 0, 0, 0, 0};
    for (int k = 1; k <= 6; ++k) {
        double S[6];
        for (int d = 0; d < 6; ++d) {
            x[3] = directions[d][0];
            x[4] = directions[d][1];
            x[5] = directions[d][2];
            double r[3];
            secondD(k, x, r);
            if (d == 0) xx[k] = r[0];
            if (d < 3) xp[d + 1][k] = r[1];
            S[d] = r[2];
        }
        for (int a = 1; a <= 3; ++a) xs(a, a)[k] = S[a - 1];
        // S[3..5] are the second derivatives along e1+e2, e1+e3, e2+e3.
        const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
        for (int q = 0; q < 3; ++q) {
            const int a = pairs[q][0];
            const int b = pairs[q][1];
            const Extended mixed = (static_cast<Extended>(S[3 + q]) - S[a - 1] - S[b - 1]) * 0.5L;
            xs(a, b)[k] = xs(b, a)[k] = static_cast<double>(mixed);
        }
    }
}
