#pragma once
// Small fixed-size vectors and matrices shared by every subsystem. Indices
// start at 1, as in the formulas of differential geometry they transcribe.
#include <array>
#include <cstdint>
#include <functional>

template <int N>
struct VectorN {
    std::array<double, N> e{};
    double& operator[](int i) { return e[i - 1]; }
    const double& operator[](int i) const { return e[i - 1]; }
    bool operator==(const VectorN&) const = default;
};

using Vector2 = VectorN<2>;
using Vector3 = VectorN<3>;
using Vector6 = VectorN<6>;

struct Vector2Int {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Vector2Int&) const = default;
};

// Square matrix indexed M(i, j) from 1.
template <int N>
struct MatrixN {
    std::array<double, N * N> e{};
    double& operator()(int i, int j) { return e[(i - 1) * N + (j - 1)]; }
    const double& operator()(int i, int j) const { return e[(i - 1) * N + (j - 1)]; }
    bool operator==(const MatrixN&) const = default;
};

using matrix22 = MatrixN<2>;
using matrix33 = MatrixN<3>;

// The second fundamental form B(a, b, k): tangent indices a, b, normal
// component k, the last index running fastest.
struct matrix333 {
    std::array<double, 27> e{};
    double& operator()(int a, int b, int k) { return e[((a - 1) * 3 + (b - 1)) * 3 + (k - 1)]; }
    const double& operator()(int a, int b, int k) const { return e[((a - 1) * 3 + (b - 1)) * 3 + (k - 1)]; }
    bool operator==(const matrix333&) const = default;
};

struct Segment3 {
    Vector3 a;
    Vector3 b;
};

// A point of the tangent-sphere view and its antipode, in screen pixels.
struct PtSegment {
    Vector2Int a;
    Vector2Int b;
};

// Callbacks of the curve tracer and the domain panel.
using R2ToR1Function = std::function<double(const Vector2&)>;
using R2toR2Function = std::function<Vector2(const Vector2&)>;
