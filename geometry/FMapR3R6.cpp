#include "geometry/FMapR3R6.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <type_traits>
#include <utility>

#include "formula/FEvaluator_32.h"
#include "formula/NativeCall.h"
#include "geometry/RunningErrorBound.h"
#include "platform/Exception.h"

namespace {

// Lengths at or below this make the partial derivatives dependent.
constexpr double frameTolerance = 1e-15;
// Squared lengths at or below this leave no normal direction.
constexpr double normalTolerance = 1e-20;
// A tangent part of a unit normal vector above this is not the rounding of
// the frames: ttc has lost to cancellation the frame it stands for, and a
// correction measured through it would move nn off the normal space.
constexpr Extended maxTangentLeak = 0x1p-10L;
// The least tolerance of the numerical ranks of II: a direction at or below
// it never counts, whatever the bound on the form's error.
constexpr double rankTolerance = 1e-15;
// Relative error of a derivative an evaluator returns: its rounding to double
// and as much again for its evaluation in extended precision.
constexpr double derivativeError = 0x1p-52;
// Relative error of an extended-precision sum of a few products, against
// the magnitudes of its terms.
constexpr double extendedSumError = 0x1p-61;
// The frames' error enters the form to first order; the margin covers the
// higher orders and the rounding of the bound's own arithmetic.
constexpr double firstOrderMargin = 2.0;
// Perturbed recomputations of a degenerate Veronese normal, and their size.
constexpr int maxNormalRetries = 8;
constexpr Extended normalPerturbation = 0.001L;

double R(Extended x) { return static_cast<double>(x); }

template <class T>
bool AllFinite(const T& x) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(x);
    } else {
        for (const auto& y : x.e)
            if (!AllFinite(y)) return false;
        return true;
    }
}

bool AllFinite(const SecondFundamentalForm& ff) {
    return AllFinite(ff.bb) && AllFinite(ff.bb1m2) && AllFinite(ff.bb12mTwo3) && AllFinite(ff.meanCurv);
}

// The vector B_ab = bb(a, b, .) of the normal space.
Vector3 B(const SecondFundamentalForm& ff, int a, int b) {
    Vector3 v;
    for (int k = 1; k <= 3; ++k) v[k] = ff.bb(a, b, k);
    return v;
}

void SetRankRow(rankMatrix& M, int row, const Vector3& v) {
    for (int j = 1; j <= 3; ++j) M[rankMatrixColumns * row + j] = v[j];
}

int CheckedMeshSize(int grid) {
    if (grid <= 0) throw Exception("The mesh size must be positive");
    return grid;
}

// <v, frame[k]> for k = 1..3, each accumulated from 0 in index order; the
// three sums share the loads of v and run side by side.
ExtendedVector3 DotsWithFrame(const Vector6& v, const Vector6x3& frame) {
    Extended s1 = 0, s2 = 0, s3 = 0;
    for (int i = 1; i <= 6; ++i) {
        const Extended x = v[i];
        s1 += x * frame[1][i];
        s2 += x * frame[2][i];
        s3 += x * frame[3][i];
    }
    return {s1, s2, s3};
}

// <ttc(a, .) xp, n> for a = 1..3: the components of n along the frame that
// ttc makes of xp, through <xp[c], n> in extended precision. The products
// of large derivative components with small components of n are exact
// there, so the sums keep what the rounded frame vectors tt lose.
ExtendedVector3 TangentComponents(const Vector6x3& xp, const matrix33& ttc, const Vector6& n) {
    const ExtendedVector3 r = DotsWithFrame(n, xp);
    ExtendedVector3 s;
    for (int a = 1; a <= 3; ++a)
        for (int c = 1; c <= a; ++c) s[a] += Extended(ttc(a, c)) * r[c];
    return s;
}

// tt[a] and row a of ttc divided by the length of tt[a]; false where that
// length is at most the frame tolerance.
bool NormalizeFrameVector(Vector6x3& tt, matrix33& ttc, int a) {
    const double len = Norm6(tt[a]);
    if (len <= frameTolerance) return false;
    const double inv = 1.0 / len;
    for (int j = 1; j <= 6; ++j) tt[a][j] = R(Extended(inv) * tt[a][j]);
    for (int b = 1; b <= a; ++b) ttc(a, b) = R(Extended(inv) * ttc(a, b));
    return true;
}

// Whether the first Gram-Schmidt pass cancelled over tt[a] (a = 2, 3): the
// vector it left is shorter than 1/sqrt(2) of the part of xp[a] it started
// from. ttc(a, a) is the reciprocal of that length in units of xp[a], so the
// test reads (ttc(a, a) |xp[a]|)^2 > 2; no scale enters it.
bool Cancelled(const matrix33& gg, const matrix33& ttc, int a) {
    const Extended t = ttc(a, a);
    return t * t * gg(a, a) > 2;
}

// The second Gram-Schmidt pass over tt[a], where the first one cancelled:
// removes what is left of the earlier frame vectors, with ttc following so
// that tt = ttc xp still holds, and normalises again. Where the partial
// derivatives are nearly parallel the first pass subtracts vectors far
// longer than its result, whose rounding survives the cancellation along
// them; one more pass over the unit vectors makes the frame orthonormal to
// rounding however close to dependence it is.
void Reorthogonalize(Vector6x3& tt, matrix33& ttc, int a) {
    using X = Extended;
    std::array<double, 3> d{};
    for (int b = 1; b < a; ++b) d[b] = Dot6(tt[b], tt[a]);
    for (int j = 1; j <= 6; ++j) {
        X x = tt[a][j];
        for (int b = 1; b < a; ++b) x -= X(d[b]) * tt[b][j];
        tt[a][j] = R(x);
    }
    for (int c = 1; c < a; ++c) {
        X x = ttc(a, c);
        for (int b = c; b < a; ++b) x -= X(d[b]) * ttc(b, c);
        ttc(a, c) = R(x);
    }
    // The length is within rounding of one: the pass never fails.
    NormalizeFrameVector(tt, ttc, a);
}

// f(0), ..., f(G - 1), written out so that every index is a constant and the
// extended values of all G candidates stay in registers.
template <size_t G, class F>
void ForEachCandidate(F&& f) {
    [&]<size_t... g>(std::index_sequence<g...>) { (f(g), ...); }
    (std::make_index_sequence<G>{});
}

// The longest of a group of candidates: its squared length and its place in the group.
struct Longest {
    double sqr = 0.0;
    size_t at = 0;
};

// For the candidates w[i], i in group, side by side: w[i] -= <w[i], *n> *n
// (each component rounded as it is stored) when n is given; then the
// longest of them, the first of equal squared lengths.
template <size_t G>
Longest ProjectOutAndFindLongest(std::array<Vector6, 7>& w, const std::array<int, G>& group, const Vector6* n) {
    std::array<Vector6*, G> v;
    ForEachCandidate<G>([&](size_t g) { v[g] = &w[group[g]]; });
    if (n != nullptr) {
        std::array<Extended, G> d{};
        for (int j = 1; j <= 6; ++j) ForEachCandidate<G>([&](size_t g) { d[g] += Extended((*v[g])[j]) * (*n)[j]; });
        std::array<double, G> dr;
        ForEachCandidate<G>([&](size_t g) { dr[g] = R(d[g]); });
        for (int j = 1; j <= 6; ++j)
            ForEachCandidate<G>([&](size_t g) { (*v[g])[j] = R((*v[g])[j] - Extended(dr[g]) * (*n)[j]); });
    }
    std::array<Extended, G> s{};
    for (int j = 1; j <= 6; ++j) ForEachCandidate<G>([&](size_t g) { s[g] += Extended((*v[g])[j]) * (*v[g])[j]; });
    Longest longest;
    ForEachCandidate<G>([&](size_t g) {
        const double sqr = R(s[g]);
        if (sqr > longest.sqr) longest = {sqr, g};
    });
    return longest;
}

// One vector of the normal frame from the Count candidates w[open[0..Count)]:
// removes the direction of the previous normal vector (none for the first),
// normalises the longest candidate into normal and removes its index from
// open. False, normal untouched, where no candidate is longer than the tolerance.
template <size_t Count>
bool ChooseNormal(std::array<Vector6, 7>& w, std::array<int, 6>& open, const Vector6* previous, Vector6& normal) {
    std::array<int, Count> candidates;
    std::copy_n(open.begin(), Count, candidates.begin());
    const Longest longest = ProjectOutAndFindLongest(w, candidates, previous);
    if (longest.sqr <= normalTolerance) return false;
    const Extended inv = 1.0L / std::sqrt(Extended(longest.sqr));
    for (int j = 1; j <= 6; ++j) normal[j] = R(w[candidates[longest.at]][j] * inv);
    std::copy(open.begin() + longest.at + 1, open.end(), open.begin() + longest.at);
    return true;
}

// One term ttc(a, c) ttc(b, d) L(c, d, .) of the sum that gives B_ab, as
// places in the storage of the matrices, so that the loop over the terms
// reads them instead of working them out from a, b, c, d every time.
struct FormTerm {
    size_t ac, bd;  // ttc(a, c) and ttc(b, d)
    size_t ab, cd;  // bb(a, b, 1) and L(c, d, 1); components 2 and 3 follow
};

// The terms of the six sums B_ab, a <= b, each over c = 1..a (outer) and
// d = 1..b (inner): ttc is lower triangular, so the other terms are zeros
// and are left out. Listed round by round (the first term of every sum, then
// the second, ...), so that neighbouring terms belong to different sums.
constexpr int formTermCount = 1 + 2 + 3 + 4 + 6 + 9;
// Made on first use, so that no caller can see the table before it is filled.
const std::array<FormTerm, formTermCount>& FormTerms() {
    static const std::array<FormTerm, formTermCount> terms = [] {
        const matrix33 tc;
        const matrix333 form;
        auto at = [](const auto& matrix, const double& entry) { return static_cast<size_t>(&entry - matrix.e.data()); };
        std::array<FormTerm, formTermCount> table{};
        int n = 0;
        for (int round = 0; round < 9; ++round)
            for (int a = 1; a <= 3; ++a)
                for (int b = a; b <= 3; ++b) {
                    if (round >= a * b) continue;
                    const int c = 1 + round / b;
                    const int d = 1 + round % b;
                    table[n++] = {at(tc, tc(a, c)), at(tc, tc(b, d)), at(form, form(a, b, 1)), at(form, form(c, d, 1))};
                }
        return table;
    }();
    return terms;
}

}  // namespace

// ---------------------------------------------------------------------------
// Point pipeline.

void ComputeCoeffsFFF(const Vector6x3& xp, matrix33& gg) {
    for (int a = 1; a <= 3; ++a)
        for (int b = a; b <= 3; ++b) gg(a, b) = gg(b, a) = Dot6(xp[a], xp[b]);
}

bool ComputeOrthonormalTangentBasis(const Vector6x3& xp, const matrix33& gg, Vector6x3& tt, matrix33& ttc) {
    // Each component is stored from its x87 register straight into tt, where
    // the next step reads it: gathering a vector in SSE registers first would
    // add a second store and reload to the chain from xp[1] to tt[3].
    using X = Extended;
    ttc = matrix33{};
    const double len1 = Norm6(xp[1]);
    if (len1 <= frameTolerance) return false;
    const double inv1 = 1.0 / len1;
    ttc(1, 1) = inv1;
    for (int j = 1; j <= 6; ++j) tt[1][j] = R(X(inv1) * xp[1][j]);

    // gg11 times the part of xp[2] orthogonal to xp[1]; the test is on this scaled vector.
    for (int j = 1; j <= 6; ++j) tt[2][j] = R(X(gg(1, 1)) * xp[2][j] - X(gg(1, 2)) * xp[1][j]);
    ttc(2, 1) = -gg(1, 2);
    ttc(2, 2) = gg(1, 1);
    if (!NormalizeFrameVector(tt, ttc, 2)) return false;
    if (Cancelled(gg, ttc, 2)) Reorthogonalize(tt, ttc, 2);

    const double c1 = -Dot6(tt[1], xp[3]);
    const double c2 = -Dot6(tt[2], xp[3]);
    for (int j = 1; j <= 6; ++j) tt[3][j] = R(X(c1) * tt[1][j] + xp[3][j] + X(c2) * tt[2][j]);
    for (int b = 1; b <= 2; ++b) ttc(3, b) = R(X(c1) * ttc(1, b) + X(c2) * ttc(2, b));
    ttc(3, 3) = 1.0;
    if (!NormalizeFrameVector(tt, ttc, 3)) return false;
    if (Cancelled(gg, ttc, 3)) Reorthogonalize(tt, ttc, 3);
    return true;
}

void DefineOrthonormalNormalBasis(const Vector6x3& tt, Vector6x3& nn) {
    // w[i] = e_i minus its tangent part; w[i][j] = w[j][i], copied once the
    // upper triangle is stored.
    std::array<Vector6, 7> w;
    for (int i = 1; i <= 6; ++i)
        for (int j = i; j <= 6; ++j) {
            Extended x = (i == j) ? 1.0L : 0.0L;
            for (int a = 1; a <= 3; ++a) x -= Extended(tt[a][i]) * tt[a][j];
            w[i][j] = R(x);
        }
    for (int i = 2; i <= 6; ++i)
        for (int j = 1; j < i; ++j) w[i][j] = w[j][i];
    // The w[i] still to choose from, in index order, all of them side by
    // side; the chosen ones are never read again.
    std::array<int, 6> open = {1, 2, 3, 4, 5, 6};
    if (!ChooseNormal<6>(w, open, nullptr, nn[1])) return;
    if (!ChooseNormal<5>(w, open, &nn[1], nn[2])) return;
    ChooseNormal<4>(w, open, &nn[2], nn[3]);
}

void RemoveTangentLeak(const Vector6x3& xp, const matrix33& gg, const Vector6x3& tt, const matrix33& ttc,
                       Vector6x3& nn) {
    // Without cancellation tt keeps its small components to rounding, and
    // so does nn.
    if (!Cancelled(gg, ttc, 2) && !Cancelled(gg, ttc, 3)) return;
    for (int k = 1; k <= 3; ++k) {
        const ExtendedVector3 s = TangentComponents(xp, ttc, nn[k]);
        // Where the change of basis has lost tt to cancellation the measured
        // leak is that loss, not rounding of nn: nn is left as it is.
        if (!(std::fabs(s[1]) + std::fabs(s[2]) + std::fabs(s[3]) <= maxTangentLeak)) continue;
        for (int j = 1; j <= 6; ++j) nn[k][j] = R(nn[k][j] - (s[1] * tt[1][j] + s[2] * tt[2][j] + s[3] * tt[3][j]));
    }
}

void ComputeSecondFFGeneratingVectors(const Vector6x33& xs, const Vector6x3& nn, const matrix33& ttc,
                                      SecondFundamentalForm& ff) {
    // L(c, d, k) = II(xp[c], xp[d]) in the normal frame; the three normal
    // components of one pair share the loads of xs(c, d) and add side by side.
    matrix333 L;
    for (int c = 1; c <= 3; ++c)
        for (int d = c; d <= 3; ++d) {
            const ExtendedVector3 l = DotsWithFrame(xs(c, d), nn);
            for (int k = 1; k <= 3; ++k) L(c, d, k) = R(l[k]);
        }
    for (int c = 2; c <= 3; ++c)
        for (int d = 1; d < c; ++d)
            for (int k = 1; k <= 3; ++k) L(c, d, k) = L(d, c, k);
    // B_ab(k) = sum of ttc(a, c) ttc(b, d) L(c, d, k), rounded after every
    // addition, over the terms listed in FormTerms(): eighteen chains of
    // dependent additions, each waiting for its last rounding, run side by side.
    const matrix33 T = ttc;
    matrix333 bb;
    for (const FormTerm& t : FormTerms()) {
        // Only the multiplication by L differs between the three components.
        const Extended p = Extended(T.e[t.ac]) * T.e[t.bd];
        for (size_t k = 0; k < 3; ++k) bb.e[t.ab + k] = R(bb.e[t.ab + k] + p * L.e[t.cd + k]);
    }
    for (int a = 1; a <= 3; ++a)
        for (int b = a + 1; b <= 3; ++b)
            for (int k = 1; k <= 3; ++k) bb(b, a, k) = bb(a, b, k);
    ff.bb = bb;
    for (int k = 1; k <= 3; ++k) {
        const Extended b11 = bb(1, 1, k);
        const Extended b22 = bb(2, 2, k);
        const Extended b33 = bb(3, 3, k);
        ff.bb12mTwo3[k] = R((b11 + b22 - 2 * b33) / 4);
        ff.bb1m2[k] = R((b11 - b22) / 2);
        ff.meanCurv[k] = R((b11 + b22 + b33) / 3);
    }
}

// ---------------------------------------------------------------------------
// Veronese and invariants.

SinCosTable::SinCosTable(int n) : step(R(std::numbers::pi_v<Extended> / CheckedMeshSize(n))) {
    for (auto* t : {&si, &co, &si2, &co2}) t->resize(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const Extended a = Extended(i) * step;
        si[i] = R(std::sin(a));
        co[i] = R(std::cos(a));
        si2[i] = R(std::sin(2 * a));
        co2[i] = R(std::cos(2 * a));
    }
}

VeroneseAngles VeroneseAngles::FromTable(const SinCosTable& tab, int i, int j) {
    return {tab.si[i], tab.co[i], tab.si2[i], tab.co2[i], tab.si[j], tab.co[j], tab.si2[j], tab.co2[j]};
}

VeroneseAngles VeroneseAngles::At(Extended t, Extended s) {
    const Extended st = std::sin(t), ct = std::cos(t), ss = std::sin(s), cs = std::cos(s);
    return {st, ct, 2 * st * ct, ct * ct - st * st, ss, cs, 2 * ss * cs, cs * cs - ss * ss};
}

Vector3 VeronesePoint(const SecondFundamentalForm& ff, const VeroneseAngles& a) {
    Vector3 v;
    for (int k = 1; k <= 3; ++k)
        v[k] =
            R(a.sint * a.sint * (ff.bb1m2[k] * a.cos2s + ff.bb(1, 2, k) * a.sin2s) -
              (1.0L / 3 + a.cos2t) * ff.bb12mTwo3[k] + a.sin2t * (ff.bb(1, 3, k) * a.coss + ff.bb(2, 3, k) * a.sins));
    return v;
}

Extended SquaredSizeOfVeronese(const SecondFundamentalForm& ff) {
    Extended sum = 0;
    for (const Vector3& v : {ff.bb1m2, ff.bb12mTwo3, B(ff, 1, 2), B(ff, 1, 3), B(ff, 2, 3)}) sum += DotExtended(v, v);
    return sum;
}

Vector3 VeroneseNormal(const SecondFundamentalForm& ff, const VeroneseAngles& a, Extended squaredSize) {
    Vector3 A;
    Vector3 Bv;
    for (int k = 1; k <= 3; ++k) {
        const Extended b12 = ff.bb(1, 2, k), b13 = ff.bb(1, 3, k), b23 = ff.bb(2, 3, k);
        A[k] = R((b13 * a.coss + b23 * a.sins) * a.cos2t +
                 0.5L * a.sin2t * (2 * Extended(ff.bb12mTwo3[k]) + ff.bb1m2[k] * a.cos2s + b12 * a.sin2s));
        Bv[k] = R(a.sint * (b12 * a.cos2s - ff.bb1m2[k] * a.sin2s) + a.cost * (b23 * a.coss - b13 * a.sins));
    }
    // A and B grow with the form and their cross product with its square:
    // the test for dependent tangents is taken at the form's size, so that
    // the form times any factor has the normals of the form. Where A or B
    // is rounding residue of the form (at a corner of a flat Veronese, say),
    // so is the cross product, and the vertex has no normal at every size.
    Vector3 n;
    NormalizedCrossProductAtScale(A, Bv, squaredSize, n);
    return n;
}

void ComputeCube(const SecondFundamentalForm& ff, const SinCosTable& samples, Vector3& min3D, Vector3& max3D) {
    for (int k = 1; k <= 3; ++k) {
        min3D[k] = 1e20;
        max3D[k] = -1e20;
    }
    const int n = static_cast<int>(samples.si.size()) - 1;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const Vector3 v = VeronesePoint(ff, VeroneseAngles::FromTable(samples, i, j));
            for (int k = 1; k <= 3; ++k) {
                if (v[k] <= min3D[k]) min3D[k] = v[k];
                if (v[k] > max3D[k]) max3D[k] = v[k];
            }
        }
}

double MeanCurvatureEnergyOf(const SecondFundamentalForm& ff) {
    const Extended diagonal = Extended(Norm3(B(ff, 1, 1))) + Norm3(B(ff, 2, 2)) + Norm3(B(ff, 3, 3));
    const Extended mixed = Extended(Norm3(B(ff, 1, 2))) + Norm3(B(ff, 1, 3)) + Norm3(B(ff, 2, 3));
    return R((diagonal + 2 * mixed) / 3);
}

namespace {

// An entry of the form with the bound on its error.
using BoundedForm = std::array<Bounded, 27>;
size_t FormPlace(int a, int b, int k) { return static_cast<size_t>(((a - 1) * 3 + (b - 1)) * 3 + (k - 1)); }

// Bound on the error of xs(c, d) component by component: the evaluators'
// error of the second directional derivatives; a mixed partial adds those of
// the three it is polarised from, the one along the sum of the two
// directions being at most |xs(c, c)| + |xs(d, d)| + 2 |xs(c, d)|.
Vector6 SecondDerivativeError(const Vector6x33& xs, int c, int d) {
    Vector6 e;
    for (int i = 1; i <= 6; ++i) {
        const double own = std::fabs(xs(c, d)[i]);
        e[i] = c == d ? derivativeError * own
                      : derivativeError * (std::fabs(xs(c, c)[i]) + std::fabs(xs(d, d)[i]) + 2 * own) + 0x1p-53 * own;
    }
    return e;
}

// L(c, d, k) = <xs(c, d), nn[k]> as the pipeline rounds it, with the error of
// xs and of the extended sum.
Bounded BoundedNormalPart(const Vector6x33& xs, const Vector6x3& nn, int c, int d, int k) {
    const Vector6 e = SecondDerivativeError(xs, c, d);
    Extended value = 0, magnitude = 0, inherited = 0;
    for (int i = 1; i <= 6; ++i) {
        value += Extended(xs(c, d)[i]) * nn[k][i];
        magnitude += std::fabs(Extended(xs(c, d)[i]) * nn[k][i]);
        inherited += Extended(e[i]) * std::fabs(nn[k][i]);
    }
    const double l = R(value);
    return {l, R(inherited + extendedSumError * magnitude) + Bounded::Rounding(l)};
}

// The form with the bound on the rounding of its computation: the same sums
// over the same terms as ComputeSecondFFGeneratingVectors.
BoundedForm BoundedFormSums(const Vector6x33& xs, const Vector6x3& nn, const matrix33& ttc) {
    BoundedForm L;
    for (int c = 1; c <= 3; ++c)
        for (int d = c; d <= 3; ++d)
            for (int k = 1; k <= 3; ++k)
                L[FormPlace(c, d, k)] = L[FormPlace(d, c, k)] = BoundedNormalPart(xs, nn, c, d, k);
    BoundedForm bb;
    for (int a = 1; a <= 3; ++a)
        for (int b = a; b <= 3; ++b)
            for (int k = 1; k <= 3; ++k) {
                Bounded sum;
                for (int c = 1; c <= a; ++c)
                    for (int d = 1; d <= b; ++d) sum += Bounded(ttc(a, c)) * Bounded(ttc(b, d)) * L[FormPlace(c, d, k)];
                bb[FormPlace(a, b, k)] = bb[FormPlace(b, a, k)] = sum;
            }
    return bb;
}

// The derivatives' uncertainty, per component: |xp[c][i]| times the
// evaluators' relative error and that of the extended sums formed from them.
constexpr double frameDataError = derivativeError + extendedSumError;

// The error that the normal vectors' tangent parts bring into the form. With
// P_T xs(X_a, X_b) = sum_c Z^c(a, b) xp[c] the tangential part of the second
// derivative along the frame's domain vectors X_a (the rows of ttc), the
// entry B_ab(k) carries sum_c Z^c(a, b) <xp[c], nn[k]>. Of <xp[c], nn[k]>
// the part on the rounded derivatives is measured; the derivatives' own
// error adds up to frameDataError sum_i |xp[c][i]| |nn[k][i]|, component by
// component, so that a large coordinate weighs only against the normal
// vectors' own share of it. Z = ttc^T <tt, xs(X_a, X_b)> measures the
// tangential part against the unit vectors tt, not against ttc xp, which the
// rounding of ttc tilts by as much as the cancellation that made ttc.
void AddNormalLeak(const Vector6x3& xp, const Vector6x33& xs, const Vector6x3& tt, const Vector6x3& nn,
                   const matrix33& ttc, BoundedForm& bb) {
    std::array<std::array<Extended, 3>, 3> leak;  // leak[c - 1][k - 1] bounds |<xp[c], nn[k]>|
    for (int k = 1; k <= 3; ++k) {
        const ExtendedVector3 r = DotsWithFrame(nn[k], xp);
        for (int c = 1; c <= 3; ++c) {
            Extended reach = 0;
            for (int i = 1; i <= 6; ++i) reach += std::fabs(Extended(xp[c][i]) * nn[k][i]);
            leak[c - 1][k - 1] = std::fabs(r[c]) + frameDataError * reach;
        }
    }
    for (int a = 1; a <= 3; ++a)
        for (int b = a; b <= 3; ++b) {
            ExtendedVector6 x;  // xs(X_a, X_b)
            for (int c = 1; c <= 3; ++c)
                for (int d = 1; d <= 3; ++d) x = x + (Extended(ttc(a, c)) * ttc(b, d)) * ExtendedVector6(xs(c, d));
            std::array<Extended, 3> Z{};
            for (int e = 1; e <= 3; ++e) {
                const Extended q = Dot(ExtendedVector6(tt[e]), x);
                for (int c = 1; c <= e; ++c) Z[c - 1] += Extended(ttc(e, c)) * q;
            }
            for (int k = 1; k <= 3; ++k) {
                Extended error = 0;
                for (int c = 0; c < 3; ++c) error += std::fabs(Z[c]) * leak[c][k - 1];
                const double added = R(firstOrderMargin * error);
                bb[FormPlace(a, b, k)].error += added;
                if (a != b) bb[FormPlace(b, a, k)].error += added;
            }
        }
}

// |Delta(a, b)| for Delta the Gram matrix of the tangent frame ttc xp minus
// I, with the derivatives' uncertainty. ttc xp is formed in extended
// precision, where its cancellation costs next to nothing, and each
// component is as uncertain as the components it is made from.
std::array<std::array<double, 3>, 3> GramDeparture(const Vector6x3& xp, const matrix33& ttc) {
    std::array<ExtendedVector6, 3> t, uncertainty;
    for (int a = 1; a <= 3; ++a)
        for (int c = 1; c <= a; ++c) {
            t[a - 1] = t[a - 1] + Extended(ttc(a, c)) * ExtendedVector6(xp[c]);
            for (int i = 1; i <= 6; ++i) uncertainty[a - 1][i] += std::fabs(Extended(ttc(a, c)) * xp[c][i]);
        }
    std::array<std::array<double, 3>, 3> delta;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            Extended reach = 0;
            for (int i = 1; i <= 6; ++i)
                reach += uncertainty[a][i] * std::fabs(t[b][i]) + std::fabs(t[a][i]) * uncertainty[b][i];
            delta[a][b] = R(std::fabs(Dot(t[a], t[b]) - (a == b ? 1 : 0)) + frameDataError * reach);
        }
    return delta;
}

}  // namespace

FormErrorBounds SecondFFErrorBound(const Vector6x3& xp, const Vector6x33& xs, const Vector6x3& tt, const Vector6x3& nn,
                                   const matrix33& ttc) {
    BoundedForm bb = BoundedFormSums(xs, nn, ttc);
    AddNormalLeak(xp, xs, tt, nn, ttc, bb);
    auto at = [&bb](int a, int b, int k) { return bb[FormPlace(a, b, k)]; };
    FormErrorBounds bound;
    for (int k = 1; k <= 3; ++k) {
        // The rows as ComputeSecondFFGeneratingVectors forms them from the entries.
        const Bounded quarter = (at(1, 1, k) + at(2, 2, k) - Bounded(2) * at(3, 3, k)) * Bounded(0.25);
        const Bounded half = (at(1, 1, k) - at(2, 2, k)) * Bounded(0.5);
        for (const Bounded& x : {quarter, half, at(1, 2, k), at(1, 3, k), at(2, 3, k), at(3, 3, k)})
            bound.form = std::max(bound.form, x.error);
    }
    // A row sum_ab M_ab B_ab with tr M = 0, in a tangent frame of Gram matrix
    // I + Delta, is in an orthonormal one the row of M - tr(Delta M) I /
    // tr(I + Delta), which is off by 3 tr(Delta M) / tr(I + Delta) H.
    const auto delta = GramDeparture(xp, ttc);
    const double trace = 3 - (delta[0][0] + delta[1][1] + delta[2][2]);
    const std::array<double, 5> tilt = {(delta[0][0] + delta[1][1]) / 4 + delta[2][2] / 2,
                                        (delta[0][0] + delta[1][1]) / 2, delta[0][1], delta[0][2], delta[1][2]};
    for (size_t r = 0; r < tilt.size(); ++r)
        bound.veroneseTilt[r] = trace > 0 ? firstOrderMargin * 3 * tilt[r] / trace : INFINITY;
    return bound;
}

void SecondFFRanks(const SecondFundamentalForm& ff, const FormErrorBounds& errorBound, int& SecFFRank, int& VeronRank) {
    // These rows span the same space as all B_ab once B33 is added:
    // B11 = bb1m2 + 2 bb12mTwo3 + B33 and B22 = -bb1m2 + 2 bb12mTwo3 + B33.
    auto veroneseRows = [&ff] {
        rankMatrix M{};
        SetRankRow(M, 1, ff.bb12mTwo3);
        SetRankRow(M, 2, ff.bb1m2);
        SetRankRow(M, 3, B(ff, 1, 2));
        SetRankRow(M, 4, B(ff, 1, 3));
        SetRankRow(M, 5, B(ff, 2, 3));
        return M;
    };
    // A bound that is not a number leaves no direction standing clear.
    const double tol = std::isnan(errorBound.form) ? errorBound.form : std::max(errorBound.form, rankTolerance);
    // The tangent frame's departure from orthonormal moves each traceless
    // row along H; adding H to them changes nothing in the span of all B_ab,
    // which holds H, so only the Veronese rank is counted with that tilt.
    RowTilt tilt;
    tilt.direction = ff.meanCurv;
    std::copy(errorBound.veroneseTilt.begin(), errorBound.veroneseTilt.end(), tilt.size.begin() + 1);
    rankMatrix M = veroneseRows();
    VeronRank = MatrixRank(M, 5, 3, tol, tilt);
    if (VeronRank < 3) {
        M = veroneseRows();
        SetRankRow(M, 6, B(ff, 3, 3));
        SecFFRank = MatrixRank(M, 6, 3, tol);
    } else {
        SecFFRank = 3;
    }
}

// ---------------------------------------------------------------------------
// TMapR3R6.

TMapR3R6* theMap = nullptr;
TEvaluator_32* coordEvaluators[7] = {};

TMapR3R6::UniformRandom TMapR3R6::ClockSeededUniform() {
    auto engine = std::make_shared<std::mt19937_64>(
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

TMapR3R6::TMapR3R6(int grid, Callbacks cb, UniformRandom rnd)
    : gr(grid), mesh(grid), callbacks_(std::move(cb)), random_(std::move(rnd)) {
    for (int k = 1; k <= 6; ++k)
        if (coordEvaluators[k] != nullptr) throw Exception("The coordinate evaluators already have an owner");
    for (int k = 1; k <= 6; ++k) evaluators[k] = std::make_unique<TEvaluator_32>();
    for (int k = 1; k <= 6; ++k) coordEvaluators[k] = running_[k] = evaluators[k].get();
}

TMapR3R6::TMapR3R6(DerivativesFrom derivatives, int grid)
    : gr(grid), mesh(grid), random_(ClockSeededUniform()), derivativeSource_(std::move(derivatives.source)) {}

TMapR3R6::TMapR3R6(RunningEvaluators running, int grid)
    : gr(grid), mesh(grid), running_(running.evaluators), random_(ClockSeededUniform()) {}

TMapR3R6::~TMapR3R6() {
    if (evaluators[1])
        for (int k = 1; k <= 6; ++k) coordEvaluators[k] = nullptr;
}

const TEvaluator_32& TMapR3R6::Evaluator(int k) const {
    if (k < 1 || k > 6 || !evaluators[k]) throw Exception("The map has no coordinate evaluator " + std::to_string(k));
    return *evaluators[k];
}

void TMapR3R6::UseDerivativeSource(SecondDerivativeSource source) { derivativeSource_ = std::move(source); }

void TMapR3R6::InitializeSiCo() { mesh = SinCosTable(gr); }

// The 36 calls of a point are one batch: it writes only xx, xp and xs,
// which a second run writes again.
void TMapR3R6::PosFirstAndSecondDerivativesFR3R6(const Vector3& p) {
    RunCallBatch([&] {
        if (derivativeSource_) PointDerivativesFromSecondD(p, derivativeSource_, xx, xp, xs);
        else
            PointDerivativesFromSecondD(
                p, [this](int k, const double* x, double r[3]) { running_[k]->SecondD(x, r); }, xx, xp, xs);
    });
}

void TMapR3R6::ComputeCoeffsFFF() { ::ComputeCoeffsFFF(xp, gg); }

bool TMapR3R6::ComputeOrthonormalTangentBasis() { return ::ComputeOrthonormalTangentBasis(xp, gg, tt, ttc); }

void TMapR3R6::DefineOrthonormalNormalBasis() {
    ::DefineOrthonormalNormalBasis(tt, nn);
    RemoveTangentLeak(xp, gg, tt, ttc, nn);
}

void TMapR3R6::ComputeSecondFFGeneratingVectors(SecondFundamentalForm& ff) const {
    ::ComputeSecondFFGeneratingVectors(xs, nn, ttc, ff);
}

bool TMapR3R6::TangentFrameAt(const Vector3& p) {
    PosFirstAndSecondDerivativesFR3R6(p);
    // With traps off a non-finite derivative would pass the length tests.
    if (!AllFinite(xx) || !AllFinite(xp) || !AllFinite(xs)) return false;
    ComputeCoeffsFFF();
    return ComputeOrthonormalTangentBasis() && AllFinite(tt) && AllFinite(ttc);
}

bool TMapR3R6::FormAtCurrentPoint(SecondFundamentalForm& ff) {
    DefineOrthonormalNormalBasis();
    ComputeSecondFFGeneratingVectors(ff);
    return AllFinite(ff);
}

bool TMapR3R6::FormAt(const Vector3& p, SecondFundamentalForm& ff) {
    return TangentFrameAt(p) && FormAtCurrentPoint(ff);
}

bool TMapR3R6::ComputeVeroneseData(const Vector3& xDom, int grid) {
    if (gr != CheckedMeshSize(grid)) {
        gr = grid;
        InitializeSiCo();
    }
    bool ok = TangentFrameAt(xDom);
    if (callbacks_.clearStatusText) callbacks_.clearStatusText();
    VeroneseDrawingData data;
    if (ok) ok = FormAtCurrentPoint(data);
    if (ok) {
        ComputeCube(data, samples, data.min3DNorm, data.max3DNorm);
        ok = AllFinite(data.min3DNorm) && AllFinite(data.max3DNorm);
    }
    if (!ok) {
        if (callbacks_.wash) callbacks_.wash();
        return false;
    }
    static_cast<VeroneseDrawingData&>(*this) = data;
    return true;
}

void TMapR3R6::ComputeVeroneseVertexes(pointDataGrid& pd) {
    const size_t side = static_cast<size_t>(gr) + 1;
    bool fits = pd.size() >= side;
    for (size_t i = 0; fits && i < side; ++i) fits = pd[i].size() >= side;
    if (!fits) throw Exception("The Veronese mesh is smaller than the mesh size");

    const Extended squaredSize = SquaredSizeOfVeronese(*this);
    for (int i = 0; i <= gr; ++i)
        for (int j = 0; j <= gr; ++j) {
            const VeroneseAngles a = VeroneseAngles::FromTable(mesh, i, j);
            pointData& v = pd[i][j];
            v.pos = VeronesePoint(*this, a);
            v.nor = VeroneseNormal(*this, a, squaredSize);
            // Where the two tangents are dependent, nearby parameters usually give a normal.
            for (int attempt = 0; attempt < maxNormalRetries && IsDegenerateNormal(v.nor); ++attempt) {
                const Extended rt = random_();
                const Extended rs = random_();
                v.nor = VeroneseNormal(*this,
                                       VeroneseAngles::At(Extended(i) * mesh.step + normalPerturbation * rt,
                                                          Extended(j) * mesh.step + normalPerturbation * rs),
                                       squaredSize);
            }
        }
}

bool TMapR3R6::ComputeVeroneseInvariants(const Vector3& xDom, int& SecFFRank, int& VeronRank, double& Hnorm,
                                         double& MeanCurvEnerg) {
    SecondFundamentalForm ff;
    if (!FormAt(xDom, ff)) return false;
    const double h = Norm3(ff.meanCurv);
    const double energy = MeanCurvatureEnergyOf(ff);
    if (!std::isfinite(h) || !std::isfinite(energy)) return false;
    SecondFFRanks(ff, SecondFFErrorBound(xp, xs, tt, nn, ttc), SecFFRank, VeronRank);
    Hnorm = h;
    MeanCurvEnerg = energy;
    return true;
}

bool TMapR3R6::InvariantAt(const Vector3& xDom, double (*invariant)(const SecondFundamentalForm&), double& value) {
    SecondFundamentalForm ff;
    if (!FormAt(xDom, ff)) return false;
    const double x = invariant(ff);
    if (!std::isfinite(x)) return false;
    value = x;
    return true;
}

bool TMapR3R6::NormOfH(const Vector3& xDom, double& value) {
    return InvariantAt(
        xDom, [](const SecondFundamentalForm& ff) { return Norm3(ff.meanCurv); }, value);
}

bool TMapR3R6::MeanCurvEnergy(const Vector3& xDom, double& value) {
    return InvariantAt(xDom, MeanCurvatureEnergyOf, value);
}

Vector3 TMapR3R6::SecondFF(const Vector2& p) const {
    const Extended t = p[1];
    const Extended s = p[2];
    const VeroneseAngles a{std::sin(t), std::cos(t), std::sin(2 * t), std::cos(2 * t),
                           std::sin(s), std::cos(s), std::sin(2 * s), std::cos(2 * s)};
    return VeronesePoint(*this, a);
}

double TMapR3R6::FocalLocusFunction(const Vector3& u) {
    for (int a = 1; a <= 3; ++a)
        for (int b = a; b <= 3; ++b)
            fm(a, b) = fm(b, a) = R(Extended(u[1]) * bb(a, b, 1) + Extended(u[2]) * bb(a, b, 2) +
                                    Extended(u[3]) * bb(a, b, 3) - (a == b ? 1 : 0));
    return Determinant33(fm);
}

Vector3 TMapR3R6::FocalLocusFunctionGrad(const Vector3&) const {
    // d det / du_k = sum over rows a of det(fm with row a replaced by row a of B^k).
    Vector3 g;
    for (int k = 1; k <= 3; ++k) {
        Extended sum = 0;
        for (int a = 1; a <= 3; ++a) {
            matrix33 m = fm;
            for (int b = 1; b <= 3; ++b) m(a, b) = bb(a, b, k);
            sum += Determinant33(m);
        }
        g[k] = R(sum);
    }
    return g;
}
