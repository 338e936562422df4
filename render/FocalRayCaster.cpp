#include "render/FocalRayCaster.h"

#include <algorithm>
#include <cmath>

#include "render/CubicRoots.h"
#include "render/RenderBuffers.h"

namespace {

using L = long double;

// sum over i, j of M(i, j) N(i, j)
L Frobenius(const matrix33& M, const matrix33& N) {
    L s = 0;
    for (size_t k = 0; k < M.e.size(); ++k) s += static_cast<L>(M.e[k]) * N.e[k];
    return s;
}

// Writes the entries with j >= i and mirrors them.
template <typename EntryFn>
matrix33 Symmetric(EntryFn&& entry) {
    matrix33 M;
    for (int i = 1; i <= 3; ++i) {
        for (int j = i; j <= 3; ++j) M(i, j) = M(j, i) = static_cast<double>(entry(i, j));
    }
    return M;
}

// The part of the cofactors of X + W bilinear in X and W, so that
// cof(aX + W) = a^2 cof X + a K(X, W) + cof W.
matrix33 MixedCofactors(const matrix33& X, const matrix33& W) {
    const auto k = [&](int p, int q, int r, int s) {
        return static_cast<L>(X(p, q)) * W(r, s) + static_cast<L>(W(p, q)) * X(r, s);
    };
    matrix33 K;
    K(1, 1) = static_cast<double>(k(2, 2, 3, 3) - k(2, 3, 2, 3));
    K(1, 2) = K(2, 1) = static_cast<double>(k(1, 3, 2, 3) - k(1, 2, 3, 3));
    K(1, 3) = K(3, 1) = static_cast<double>(k(1, 2, 2, 3) - k(2, 2, 1, 3));
    K(2, 2) = static_cast<double>(k(1, 1, 3, 3) - k(1, 3, 1, 3));
    K(2, 3) = K(3, 2) = static_cast<double>(k(1, 2, 1, 3) - k(1, 1, 2, 3));
    K(3, 3) = static_cast<double>(k(1, 1, 2, 2) - k(1, 2, 1, 2));
    return K;
}

// The determinant by the first row of M and of its cofactors C.
double DeterminantFromCofactors(const matrix33& M, const matrix33& C) {
    return static_cast<double>(static_cast<L>(M(1, 1)) * C(1, 1) + static_cast<L>(M(1, 2)) * C(1, 2) +
                               static_cast<L>(M(1, 3)) * C(1, 3));
}

matrix33 Combination(double b, const matrix33& X, const matrix33& Y) {
    matrix33 M;
    for (size_t k = 0; k < M.e.size(); ++k) M.e[k] = static_cast<double>(b * static_cast<L>(X.e[k]) + Y.e[k]);
    return M;
}

// a h + rest, per pixel: in double precision.
Vector3 Along(double a, const Vector3& h, const Vector3& rest) {
    return Vector3(a * h[1] + rest[1], a * h[2] + rest[2], a * h[3] + rest[3]);
}

// g_k = sum over i, j of bb(i, j, k) C(i, j), for symmetric C.
Vector3 Contract(const matrix333& bb, const matrix33& C) {
    Vector3 g;
    for (int k = 1; k <= 3; ++k) {
        double diagonal = 0, offDiagonal = 0;
        for (int i = 1; i <= 3; ++i) {
            diagonal += bb(i, i, k) * C(i, i);
            for (int j = i + 1; j <= 3; ++j) offDiagonal += bb(i, j, k) * C(i, j);
        }
        g[k] = diagonal + 2 * offDiagonal;
    }
    return g;
}

// A unit vector that M (nearly) sends to zero: the largest column of its
// cofactors when M has rank two, else one orthogonal to its largest row,
// else the first axis.
Vector3 NullDirection(const matrix33& M, const matrix33& C) {
    const auto column = [](const matrix33& A, int j) { return Vector3(A(1, j), A(2, j), A(3, j)); };
    const auto largest = [&](const matrix33& A) {
        Vector3 best = column(A, 1);
        for (int j = 2; j <= 3; ++j) {
            if (SqrNorm3(column(A, j)) > SqrNorm3(best)) best = column(A, j);
        }
        return best;
    };
    Vector3 u = largest(C);
    if (!(SqrNorm3(u) > 0)) {
        const Vector3 r = largest(M);
        int m = 1;
        for (int k = 2; k <= 3; ++k) {
            if (std::fabs(r[k]) < std::fabs(r[m])) m = k;
        }
        Vector3 axis;
        axis[m] = 1;
        CrossProduct(r, axis, u);
    }
    const double n = Norm3(u);
    if (!(n > 0)) return Vector3(1, 0, 0);
    return Vector3(u[1] / n, u[2] / n, u[3] / n);
}

// A gradient below this fraction of the size the form and the point give
// it is rounding noise.
constexpr double negligibleGradient = 1e-20;

}  // namespace

CubeKey ComputeCubeKey(const Vector3& x, const Vector3& minCorner, const Vector3& maxCorner) {
    CubeKey key{};
    for (int i = 1; i <= 3; ++i) {
        key[i - 1] = 2;
        if (x[i] > maxCorner[i]) key[i - 1] = 1;
        if (x[i] < minCorner[i]) key[i - 1] = 0;
    }
    return key;
}

matrix33 FormAlong(const matrix333& bb, const Vector3& x) {
    return Symmetric([&](int i, int j) {
        return static_cast<L>(bb(i, j, 1)) * x[1] + static_cast<L>(bb(i, j, 2)) * x[2] +
               static_cast<L>(bb(i, j, 3)) * x[3];
    });
}

matrix33 Cofactors(const matrix33& M) {
    const auto p = [&](int a, int b, int c, int d) { return M(a, b) * M(c, d); };
    matrix33 C;
    C(1, 1) = p(2, 2, 3, 3) - p(2, 3, 2, 3);
    C(1, 2) = C(2, 1) = p(1, 3, 2, 3) - p(1, 2, 3, 3);
    C(1, 3) = C(3, 1) = p(1, 2, 2, 3) - p(2, 2, 1, 3);
    C(2, 2) = p(1, 1, 3, 3) - p(1, 3, 1, 3);
    C(2, 3) = C(3, 2) = p(1, 2, 1, 3) - p(1, 1, 2, 3);
    C(3, 3) = p(1, 1, 2, 2) - p(1, 2, 1, 2);
    return C;
}

FocalRayCaster::FocalRayCaster(const FocalScene& scene) : scene_(scene) {
    key_ = ComputeCubeKey(scene_.vwPt, scene_.minCorner, scene_.maxCorner);
    for (int i = 1; i <= 3; ++i) {
        lowerFromEye_[i] = static_cast<double>(static_cast<L>(scene_.minCorner[i]) - scene_.vwPt[i]);
        upperFromEye_[i] = static_cast<double>(static_cast<L>(scene_.maxCorner[i]) - scene_.vwPt[i]);
    }
    nn = FormAlong(scene_.bb, scene_.vwPt);
    for (int i = 1; i <= 3; ++i) nn(i, i) = static_cast<double>(static_cast<L>(nn(i, i)) - 1);
    nnA = Cofactors(nn);
    aa0 = DeterminantFromCofactors(nn, nnA);
    bbScale_ = 0;
    for (double v : scene_.bb.e) bbScale_ = std::max(bbScale_, std::fabs(v));
    aH_ = FormAlong(scene_.bb, scene_.vH);
    aV_ = FormAlong(scene_.bb, scene_.vV);
    aN_ = FormAlong(scene_.bb, scene_.vN);
    cofH_ = Cofactors(aH_);
    detH_ = DeterminantFromCofactors(aH_, cofH_);
    hDotNnA_ = static_cast<double>(Frobenius(aH_, nnA));
    nnDotCofH_ = static_cast<double>(Frobenius(nn, cofH_));
}

FocalRayCaster::Row FocalRayCaster::PrepareRow(double y) const {
    Row row;
    row.b = static_cast<double>((y - static_cast<L>(scene_.cy)) / scene_.c0);
    row.dRow = Along(row.b, scene_.vV, scene_.vN);
    // D = a A(vH) + W, with W = A(b vV + vN) for the whole row.
    const matrix33 W = Combination(row.b, aV_, aN_);
    const matrix33 cofW = Cofactors(W);
    const matrix33 mixed = MixedCofactors(aH_, W);
    row.q1 = {static_cast<double>(Frobenius(W, nnA)), hDotNnA_};
    row.q2 = {static_cast<double>(Frobenius(nn, cofW)), static_cast<double>(Frobenius(nn, mixed)), nnDotCofH_};
    // det(a X + W) = det W + a <X, cof W> + a^2 <W, cof X> + a^3 det X.
    row.q3 = {DeterminantFromCofactors(W, cofW), static_cast<double>(Frobenius(aH_, cofW)),
              static_cast<double>(Frobenius(W, cofH_)), detH_};
    return row;
}

Vector3 FocalRayCaster::FindRay(double x, double y) const { return Along(Offset(x), scene_.vH, PrepareRow(y).dRow); }

bool FocalRayCaster::RayCubeSpan(const Vector3& d, double& tEnter, double& tExit) const {
    // Nothing behind the eye is drawn.
    double enter = 0, exit = 1e30;
    for (int i = 1; i <= 3; ++i) {
        const double lower = lowerFromEye_[i], upper = upperFromEye_[i];
        if (key_[i - 1] == 2) {
            // The eye within the slab: the ray leaves it where it crosses a face.
            if (d[i] > 0) exit = std::min(exit, upper / d[i]);
            else if (d[i] < 0) exit = std::min(exit, lower / d[i]);
            continue;
        }
        // The eye outside the slab: a ray parallel to it never enters.
        if (d[i] == 0) return false;
        const bool above = key_[i - 1] == 1;
        enter = std::max(enter, (above ? upper : lower) / d[i]);
        exit = std::min(exit, (above ? lower : upper) / d[i]);
    }
    tEnter = enter;
    tExit = exit;
    return enter < exit;
}

double FocalRayCaster::Offset(double x) const { return (x - scene_.cx) / scene_.c0; }

std::array<double, 4> FocalRayCaster::CubicAlongRay(const Row& row, double x) const { return CubicAt(row, Offset(x)); }

std::array<double, 4> FocalRayCaster::CubicAt(const Row& row, double a) const {
    return {aa0, row.q1[0] + a * row.q1[1], row.q2[0] + a * (row.q2[1] + a * row.q2[2]),
            row.q3[0] + a * (row.q3[1] + a * (row.q3[2] + a * row.q3[3]))};
}

Vector3 FocalRayCaster::FocalNormal(const Vector3& P) const {
    // Per hit pixel: plain double arithmetic.
    matrix33 M;
    double mScale = 1;  // the largest |entry| of M, at least 1
    for (int i = 1; i <= 3; ++i) {
        for (int j = i; j <= 3; ++j) {
            double m = scene_.bb(i, j, 1) * P[1] + scene_.bb(i, j, 2) * P[2] + scene_.bb(i, j, 3) * P[3];
            if (j == i) m -= 1;
            M(i, j) = M(j, i) = m;
            mScale = std::max(mScale, std::fabs(m));
        }
    }
    const matrix33 C = Cofactors(M);
    Vector3 g = Contract(scene_.bb, C);
    const auto length = [](const Vector3& v) { return std::sqrt(v[1] * v[1] + v[2] * v[2] + v[3] * v[3]); };
    const double size = bbScale_ * mScale * mScale;
    double n = length(g);
    if (!(n > negligibleGradient * size)) {
        // The eigenvalue that vanishes along u changes, to first order, by
        // u^T A(dx) u: its gradient is the normal of the focal sheet.
        const Vector3 u = NullDirection(M, C);
        for (int k = 1; k <= 3; ++k) {
            double s = 0;
            for (int i = 1; i <= 3; ++i) {
                for (int j = 1; j <= 3; ++j) s += scene_.bb(i, j, k) * u[i] * u[j];
            }
            g[k] = s;
        }
        n = length(g);
    }
    if (!(n > negligibleGradient * bbScale_) || !(n > 1e-300)) return Vector3(degenerateMarker, g[2], g[3]);
    return Vector3(g[1] / n, g[2] / n, g[3] / n);
}

bool FocalRayCaster::FindSurfacePoint(const Row& row, double x, Vector3& P, Vector3& N) const {
    const double a = Offset(x);
    const Vector3 d = Along(a, scene_.vH, row.dRow);
    double tEnter = 0, tExit = 0;
    if (!RayCubeSpan(d, tEnter, tExit)) return false;
    const std::array<double, 4> q = CubicAt(row, a);
    double t = 0;
    if (!SmallestCubicRootInInterval(t, q[0], q[1], q[2], q[3], tEnter, tExit)) return false;
    P = Along(t, d, scene_.vwPt);
    N = FocalNormal(P);
    return !IsDegenerateNormal(N);
}

bool FocalRayCaster::ReflectedLight(const Row& row, double x, uint16_t& light, float& inv) const {
    light = 0;
    inv = 0;
    Vector3 P, N;
    if (!FindSurfacePoint(row, x, P, N)) return false;
    const auto dot = [](const Vector3& a, const Vector3& b) { return a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; };
    const Vector3& E = scene_.vwPt;
    const Vector3& F = scene_.focus;
    const Vector3 V(E[1] - P[1], E[2] - P[2], E[3] - P[3]);  // towards the eye
    const Vector3 Lamp(F[1] - P[1], F[2] - P[2], F[3] - P[3]);  // towards the lamp
    inv = static_cast<float>(1 / (dot(scene_.vN, P) - scene_.c3));
    const double normV = std::sqrt(dot(V, V)), normL = std::sqrt(dot(Lamp, Lamp));
    const double cosV = dot(V, N) / normV;
    const double a = std::fabs(cosV);
    const double cosL = dot(Lamp, N) / normL;
    const double s2 = 2 * cosL * cosV;
    double l = 0;
    if (s2 > 0) {
        // (1 + cos of the angle between V and the mirror image of L) / 2.
        const double spec = (1 + s2 - dot(Lamp, V) / (normV * normL)) / 2;
        l = std::fabs(cosL) * (0.7 * spec * spec + 0.3 * (a + 1) / 2);
    }
    double I = 0.6 * l + 0.4 * a;
    if (I > 1) I = 1;
    if (!(I >= 0)) I = 0;
    light = static_cast<uint16_t>(std::nearbyint(509 * I) + 1);
    if (cosV < 0) light |= sideBit;
    return true;
}

bool FocalRayCaster::ReflectedLight(double x, double y, uint16_t& light, float& inv) const {
    return ReflectedLight(PrepareRow(y), x, light, inv);
}
