#pragma once
// Small fixed-size vectors and matrices shared by every subsystem. Indices
// start at 1, as in the formulas of differential geometry they transcribe.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <int N>
struct VectorN {
    std::array<double, N> e{};
    constexpr VectorN() = default;
    // All N components at once: Vector3(x, y, z).
    template <typename... T>
    requires(sizeof...(T) == N) constexpr VectorN(T... components) : e{static_cast<double>(components)...} {}
    double& operator[](int i) { return e[i - 1]; }
    const double& operator[](int i) const { return e[i - 1]; }
    bool operator==(const VectorN&) const = default;
};

using Vector2 = VectorN<2>;
using Vector3 = VectorN<3>;
using Vector6 = VectorN<6>;

// The 80-bit intermediate of every computation that rounds to double.
using Extended = long double;

// A vector held in extended precision. Sums, differences, scalings, cross
// and dot products of double vectors are formed in it without intermediate
// rounding; Rounded() gives the double vector, one rounding per component.
// Each component is computed as the same expression written out per
// component would be, so results are identical bit for bit.
template <int N>
struct ExtendedVector {
    std::array<Extended, N> e{};
    constexpr ExtendedVector() = default;
    // Widening loses nothing, so a double vector converts implicitly.
    constexpr ExtendedVector(const VectorN<N>& v) : ExtendedVector(Map([&v](int i) -> Extended { return v.e[i]; })) {}
    template <typename... T>
    requires(sizeof...(T) == N) constexpr ExtendedVector(T... components) : e{static_cast<Extended>(components)...} {}
    Extended& operator[](int i) { return e[i - 1]; }
    const Extended& operator[](int i) const { return e[i - 1]; }

    VectorN<N> Rounded() const {
        VectorN<N> r;
        Expand([&](auto... i) { ((r.e[i] = static_cast<double>(e[i])), ...); });
        return r;
    }

    friend ExtendedVector operator+(const ExtendedVector& a, const ExtendedVector& b) {
        return Map([&](int i) { return a.e[i] + b.e[i]; });
    }
    friend ExtendedVector operator-(const ExtendedVector& a, const ExtendedVector& b) {
        return Map([&](int i) { return a.e[i] - b.e[i]; });
    }
    friend ExtendedVector operator-(const ExtendedVector& a) {
        return Map([&](int i) { return -a.e[i]; });
    }
    friend ExtendedVector operator*(Extended s, const ExtendedVector& a) {
        return Map([&](int i) { return s * a.e[i]; });
    }
    friend ExtendedVector operator*(const ExtendedVector& a, Extended s) { return s * a; }
    friend ExtendedVector operator/(const ExtendedVector& a, Extended d) {
        return Map([&](int i) { return a.e[i] / d; });
    }
    // Accumulated from 0 in index order.
    friend Extended Dot(const ExtendedVector& a, const ExtendedVector& b) {
        return Expand([&](auto... i) {
            Extended s = 0.0L;
            ((s += a.e[i] * b.e[i]), ...);
            return s;
        });
    }
    friend ExtendedVector Cross(const ExtendedVector& a, const ExtendedVector& b) requires(N == 3) {
        return {a[2] * b[3] - a[3] * b[2], a[3] * b[1] - a[1] * b[3], a[1] * b[2] - a[2] * b[1]};
    }

private:
    // The component loops are written out in full, so that the compiler keeps
    // the components of a whole expression in registers instead of storing
    // every 80-bit intermediate.
    template <typename F>
    static constexpr auto Expand(F&& f) {
        return [&]<size_t... I>(std::index_sequence<I...>) { return f(I...); }
        (std::make_index_sequence<N>{});
    }
    template <typename F>
    static constexpr ExtendedVector Map(F&& f) {
        return Expand([&](auto... i) { return ExtendedVector(f(static_cast<int>(i))...); });
    }
};

template <int N>
ExtendedVector(const VectorN<N>&) -> ExtendedVector<N>;

using ExtendedVector3 = ExtendedVector<3>;
using ExtendedVector6 = ExtendedVector<6>;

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

// A stored curve point; key is 1 where a polyline starts and 0 where it continues.
struct node {
    int32_t key = 0;
    Vector2 x;
};

// A growable list of curve points; last is the index of the last element in use.
struct nodeArray {
    int32_t last = 0;
    std::vector<node> xx;
};

// Lists of curve points grow in chunks rather than node by node.
inline constexpr int curveChunk = 50;
inline constexpr int pointChunk = 10;

// Appends (key, x) to na, growing its storage to last + chunk nodes when the
// new node does not fit.
void AppendNode(nodeArray& na, int key, const Vector2& x, int chunk);
// Appends a special point, growing by pointChunk; only its x is read.
void StorePoint(nodeArray& na, const Vector2& x);
// An empty list (last = -1) with storage for capacity nodes.
nodeArray EmptyNodeArray(int capacity);
// Whether a curve list draws anything: some node in use continues a
// polyline (key 0); lone polyline starts draw nothing.
bool HoldsASegment(const nodeArray& na);

// The elementary vector algebra. Every routine copies its inputs before it
// writes an output (an output may alias an input), accumulates in extended
// precision and rounds each result to double.
// The products are inline: the point pipeline calls them hundreds of times
// per point. Their doubles go straight into the sum, where widening whole
// vectors first would store every 80-bit component.
template <int N>
inline Extended DotExtended(const VectorN<N>& a, const VectorN<N>& b) {
    Extended s = 0.0L;
    for (int i = 1; i <= N; ++i) s += static_cast<Extended>(a[i]) * b[i];
    return s;
}
inline double Dot3(const Vector3& a, const Vector3& b) { return static_cast<double>(DotExtended(a, b)); }
inline double Dot6(const Vector6& a, const Vector6& b) { return static_cast<double>(DotExtended(a, b)); }
inline double SqrNorm3(const Vector3& a) { return static_cast<double>(DotExtended(a, a)); }
inline double SqrNorm6(const Vector6& a) { return static_cast<double>(DotExtended(a, a)); }
inline double Norm3(const Vector3& a) { return static_cast<double>(std::sqrt(DotExtended(a, a))); }
inline double Norm6(const Vector6& a) { return static_cast<double>(std::sqrt(DotExtended(a, a))); }
double Distance3(const Vector3& a, const Vector3& b);
void CrossProduct(const Vector3& a, const Vector3& b, Vector3& c);

// First component of a unit normal that does not exist. Readers test for a
// first component of at least degenerateMarkerThreshold, which no unit vector reaches.
inline constexpr double degenerateMarker = 3.0;
inline constexpr double degenerateMarkerThreshold = 2.0;
inline bool IsDegenerateNormal(const Vector3& n) { return n[1] >= degenerateMarkerThreshold; }

// The unit vector along a x b; when |a x b| <= 1e-20 only the first component
// is replaced by the degenerate marker and the others keep those of a x b.
void NormalizedCrossProduct(const Vector3& a, const Vector3& b, Vector3& c);
// The same for a and b measured against lengths whose product is scale: the
// marker when |a x b| <= 1e-20 scale, so that a, b and scale multiplied by
// any factors get the same verdict. NormalizedCrossProduct is scale 1.
void NormalizedCrossProductAtScale(const Vector3& a, const Vector3& b, Extended scale, Vector3& c);

// Expansion along the first column.
double Determinant33(const matrix33& M);

// A matrix for MatrixRank: eight rows of four places, indices from 0; the
// entry of row i and column j is place 4 * i + j. Row 0 and column 0 are unused.
inline constexpr int rankMatrixRows = 8;
inline constexpr int rankMatrixColumns = 4;
using rankMatrix = std::array<double, rankMatrixRows * rankMatrixColumns>;

// Numerical rank of rows 1..m, columns 1..n (n <= 3, m <= 7), where tol
// bounds the error of every entry: Gaussian elimination with full pivoting
// on the largest remaining entry, so that no multiplier exceeds 1. Each entry
// carries a bound on its error, tol at the start, to which every elimination
// adds what its own rounding and the errors of its operands can contribute;
// a pivot counts only where its magnitude exceeds its bound. So an entry of
// magnitude tol or less, or a NaN, counts as zero, and a residue that the
// errors of the entries could have left after an elimination is no pivot.
// M is overwritten: row k holds the k-th pivot row, its columns in the
// order the column swaps left them, the rows below it eliminated.
int MatrixRank(rankMatrix& M, int m, int n, double tol);

// Rows whose error holds, beyond tol in every entry, a multiple of one known
// vector: row i may be off by c_i direction, |c_i| <= size[i] (rows from 1).
struct RowTilt {
    Vector3 direction;
    std::array<double, rankMatrixRows> size{};
};

// The same rank, the rows off by a tilt besides. Elimination by a pivot row
// leaves the remaining rows off by multiples of what the same elimination
// leaves of the direction, so a pivot counts only above tol's share plus its
// row's tilt times that remainder: a tilt along the directions already
// counted makes no direction of its own.
int MatrixRank(rankMatrix& M, int m, int n, double tol, const RowTilt& tilt);
