#include "geometry/VectorsAndUtil.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// Rounding can leave a residue above the tolerance after each elimination of
// a column; the residue is taken as the next pivot row. This bounds those rounds.
constexpr int maxRowSteps = 64;

// Magnitudes below this bar are the only pivot candidates.
constexpr double pivotBar = 1e100;

class RankMatrixView {
public:
    explicit RankMatrixView(rankMatrix& m) : M_(m) {}
    double& operator()(int i, int j) { return M_[rankMatrixColumns * i + j]; }

private:
    rankMatrix& M_;
};

bool IsCandidate(double x, double tol, double bar) { return std::fabs(x) > tol && std::fabs(x) < bar; }

// Clears column k+1 below row k+1, starting with pivotRow as pivot; returns
// when no row below keeps an entry above tol in that column.
void EliminateColumn(RankMatrixView& A, int k, int m, int n, double tol, int pivotRow) {
    const int p = k + 1;
    for (int step = 0; step < maxRowSteps && pivotRow > 0; ++step) {
        for (int j = 1; j <= n; ++j) std::swap(A(p, j), A(pivotRow, j));
        pivotRow = 0;
        double bar = pivotBar;
        for (int i = p + 1; i <= m; ++i) {
            if (std::fabs(A(i, p)) > tol) {
                const double f = A(i, p) / A(p, p);
                for (int j = p; j <= n; ++j)
                    A(i, j) = static_cast<double>(A(i, j) - static_cast<Extended>(f) * A(p, j));
            }
            if (IsCandidate(A(i, p), tol, bar)) {
                bar = std::fabs(A(i, p));
                pivotRow = i;
            }
        }
    }
}

}  // namespace

int MatrixRank(rankMatrix& M, int m, int n, double tol) {
    if (m < 0 || m >= rankMatrixRows || n < 0 || n >= rankMatrixColumns)
        throw Exception("The matrix does not fit the storage of MatrixRank");
    RankMatrixView A(M);
    const int kmax = std::min(m, n);
    int k = 0;
    while (k < kmax) {
        int pi = 0;
        int pj = 0;
        double bar = pivotBar;
        for (int i = k + 1; i <= m; ++i)
            for (int j = k + 1; j <= n; ++j)
                if (IsCandidate(A(i, j), tol, bar)) {
                    bar = std::fabs(A(i, j));
                    pi = i;
                    pj = j;
                }
        if (pi == 0) return k;
        if (k + 1 == kmax) return kmax;
        for (int i = k + 1; i <= m; ++i) std::swap(A(i, k + 1), A(i, pj));
        EliminateColumn(A, k, m, n, tol, pi);
        ++k;
    }
    return k;
}
