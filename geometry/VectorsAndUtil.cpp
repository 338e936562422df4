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

// The entries of a rank matrix, each with a bound on its error, the rows'
// tilts and what the eliminations so far left of the tilt's direction.
class RankMatrixView {
public:
    RankMatrixView(rankMatrix& m, int rows, int columns, double tol, const RowTilt& tilt) : M_(m), tilt_(tilt.size) {
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= columns; ++j) A_[i][j] = Bounded(M_[rankMatrixColumns * i + j], tol);
        for (int j = 1; j <= columns; ++j) direction_[j] = Bounded(tilt.direction[j]);
    }
    Bounded& operator()(int i, int j) { return A_[i][j]; }
    // An entry stands clear of its error when its magnitude exceeds its bound
    // and its row's tilt times the remainder of the direction; a NaN never does.
    bool StandsClear(int i, int j) const {
        const Bounded& d = direction_[j];
        return std::fabs(A_[i][j].value) > A_[i][j].error + tilt_[i] * (std::fabs(d.value) + d.error);
    }
    void SwapRows(int i, int r) {
        std::swap(A_[i], A_[r]);
        std::swap(tilt_[i], tilt_[r]);
    }
    void SwapColumns(int j, int c, int fromRow, int toRow) {
        for (int i = fromRow; i <= toRow; ++i) std::swap(A_[i][j], A_[i][c]);
        std::swap(direction_[j], direction_[c]);
    }
    // Subtracts the multiple of pivot row p that clears column p from every
    // row below it and from the direction, carrying the error bounds along; a
    // row's tilt grows by the multiple of the pivot row's.
    void EliminateBelow(int p, int m, int n) {
        for (int i = p + 1; i <= m; ++i) {
            const Bounded f = A_[i][p] / A_[p][p];
            tilt_[i] += (std::fabs(f.value) + f.error) * tilt_[p];
            for (int j = p; j <= n; ++j) A_[i][j] = A_[i][j] - f * A_[p][j];
        }
        const Bounded f = direction_[p] / A_[p][p];
        for (int j = p; j <= n; ++j) direction_[j] = direction_[j] - f * A_[p][j];
    }
    // The values back into the caller's matrix, rows 1..rows and columns 1..columns.
    void Store(int rows, int columns) {
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= columns; ++j) M_[rankMatrixColumns * i + j] = A_[i][j].value;
    }

private:
    rankMatrix& M_;
    std::array<std::array<Bounded, rankMatrixColumns>, rankMatrixRows> A_{};
    std::array<double, rankMatrixRows> tilt_;
    std::array<Bounded, rankMatrixColumns> direction_{};
};

}  // namespace

int MatrixRank(rankMatrix& M, int m, int n, double tol) { return MatrixRank(M, m, n, tol, RowTilt{}); }

int MatrixRank(rankMatrix& M, int m, int n, double tol, const RowTilt& tilt) {
    if (m < 0 || m >= rankMatrixRows || n < 0 || n >= rankMatrixColumns)
        throw Exception("The matrix does not fit the storage of MatrixRank");
    RankMatrixView A(M, m, n, tol, tilt);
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
                if (A.StandsClear(i, j) && std::fabs(A(i, j).value) > largest) {
                    largest = std::fabs(A(i, j).value);
                    pi = i;
                    pj = j;
                }
        if (pi == 0) break;
        ++k;
        if (k == kmax) break;
        A.SwapColumns(k, pj, k, m);
        A.SwapRows(k, pi);
        A.EliminateBelow(k, m, n);
    }
    A.Store(m, n);
    return k;
}
