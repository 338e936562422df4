#include "geometry/VectorsAndUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "geometry/RunningErrorBound.h"
#include "platform/Exception.h"

double Distance3(const Vector3& a, const Vector3& b) {
    const ExtendedVector3 d = ExtendedVector(a) - b;
    return static_cast<double>(std::sqrt(Dot(d, d)));
}

void CrossProduct(const Vector3& a, const Vector3& b, Vector3& c) { c = Cross(ExtendedVector(a), b).Rounded(); }

void AppendNode(nodeArray& na, int key, const Vector2& x, int chunk) {
    ++na.last;
    if (size_t(na.last) >= na.xx.size()) na.xx.resize(size_t(na.last) + size_t(chunk));
    na.xx[size_t(na.last)] = node{key, x};
}

void StorePoint(nodeArray& na, const Vector2& x) { AppendNode(na, 0, x, pointChunk); }

nodeArray EmptyNodeArray(int capacity) { return nodeArray{-1, std::vector<node>(size_t(capacity))}; }

bool HoldsASegment(const nodeArray& na) {
    for (int i = 1; i <= na.last; ++i)
        if (na.xx[size_t(i)].key == 0) return true;
    return false;
}

void NormalizedCrossProduct(const Vector3& a, const Vector3& b, Vector3& c) {
    NormalizedCrossProductAtScale(a, b, 1, c);
}

void NormalizedCrossProductAtScale(const Vector3& a, const Vector3& b, Extended scale, Vector3& c) {
    CrossProduct(a, b, c);
    const double len = Norm3(c);
    // A NaN length fails the comparison below as well and gives a NaN vector,
    // never a marker: only a true zero cross product is degenerate.
    constexpr double bar = 1e-20;
    if (len <= bar * scale) {
        c[1] = degenerateMarker;
        return;
    }
    const double inv = 1.0 / len;
    c = (inv * ExtendedVector(c)).Rounded();
}

double Determinant33(const matrix33& M) {
    using X = Extended;
    const X d = (X(M(2, 2)) * M(3, 3) - X(M(2, 3)) * M(3, 2)) * M(1, 1) +
                (X(M(3, 2)) * M(1, 3) - X(M(3, 3)) * M(1, 2)) * M(2, 1) +
                (X(M(1, 2)) * M(2, 3) - X(M(1, 3)) * M(2, 2)) * M(3, 1);
    return static_cast<double>(d);
}

namespace {

// The entries of a rank matrix, each with a bound on its error.
class RankMatrixView {
public:
    RankMatrixView(rankMatrix& m, int rows, int columns, double tol) : M_(m) {
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= columns; ++j) A_[i][j] = Bounded(M_[rankMatrixColumns * i + j], tol);
    }
    Bounded& operator()(int i, int j) { return A_[i][j]; }
    void SwapRows(int i, int r) { std::swap(A_[i], A_[r]); }
    void SwapColumns(int j, int c, int fromRow, int toRow) {
        for (int i = fromRow; i <= toRow; ++i) std::swap(A_[i][j], A_[i][c]);
    }
    // The values back into the caller's matrix, rows 1..rows and columns 1..columns.
    void Store(int rows, int columns) {
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= columns; ++j) M_[rankMatrixColumns * i + j] = A_[i][j].value;
    }

private:
    rankMatrix& M_;
    std::array<std::array<Bounded, rankMatrixColumns>, rankMatrixRows> A_{};
};

// An entry stands clear of its error when its magnitude exceeds the bound;
// a NaN never does.
bool StandsClear(const Bounded& x) { return std::fabs(x.value) > x.error; }

// Subtracts the multiple of pivot row p that clears column p from every
// row below it, carrying the error bounds along.
void EliminateBelow(RankMatrixView& A, int p, int m, int n) {
    for (int i = p + 1; i <= m; ++i) {
        const Bounded f = A(i, p) / A(p, p);
        for (int j = p; j <= n; ++j) A(i, j) = A(i, j) - f * A(p, j);
    }
}

}  // namespace

int MatrixRank(rankMatrix& M, int m, int n, double tol) {
    if (m < 0 || m >= rankMatrixRows || n < 0 || n >= rankMatrixColumns)
        throw Exception("The matrix does not fit the storage of MatrixRank");
    RankMatrixView A(M, m, n, tol);
    const int kmax = std::min(m, n);
    int k = 0;
    while (k < kmax) {
        // The largest entry of the remaining block among those clear of their
        // error; the first of equal magnitudes wins.
        int pi = 0;
        int pj = 0;
        double largest = 0;
        for (int i = k + 1; i <= m; ++i)
            for (int j = k + 1; j <= n; ++j)
                if (StandsClear(A(i, j)) && std::fabs(A(i, j).value) > largest) {
                    largest = std::fabs(A(i, j).value);
                    pi = i;
                    pj = j;
                }
        if (pi == 0) break;
        ++k;
        if (k == kmax) break;
        A.SwapColumns(k, pj, k, m);
        A.SwapRows(k, pi);
        EliminateBelow(A, k, m, n);
    }
    A.Store(m, n);
    return k;
}
