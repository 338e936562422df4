#include "geometry/VectorsAndUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/Exception.h"

namespace {

TEST(VectorAlgebra, SumsAreAccumulatedInExtendedPrecision) {
    // In plain double arithmetic 1e16 + 1 rounds back to 1e16 and these sums give 0.
    const Vector3 a = Vector3(1e16, 1.0, -1e16);
    const Vector3 ones = Vector3(1.0, 1.0, 1.0);
    EXPECT_EQ(Dot3(a, ones), 1.0);
    Vector6 b;
    Vector6 c;
    for (int i = 1; i <= 6; ++i) c[i] = 1.0;
    b[1] = 1e16;
    b[2] = 1.0;
    b[3] = -1e16;
    b[5] = 1.0;
    EXPECT_EQ(Dot6(b, c), 2.0);

    matrix33 M;  // rows (1, 1e16, 0), (1, 1e16, 1), (0, -1, 1): determinant 1
    M(1, 1) = M(2, 1) = 1.0;
    M(1, 2) = M(2, 2) = 1e16;
    M(2, 3) = M(3, 3) = 1.0;
    M(3, 2) = -1.0;
    EXPECT_EQ(Determinant33(M), 1.0);
}

TEST(ExtendedVectorTest, RoundsOnlyTheFinalResult) {
    // Each expression cancels 1e16 against itself; any rounding to double
    // before the end loses the small parts and gives another result.
    const Vector3 big(1e16, -1e16, 1e16);
    const Vector3 small(1.0, 3.0, -1.0);
    const ExtendedVector3 b = big;
    struct Case {
        const char* name;
        Vector3 computed;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {"sum then difference", (b + small - big).Rounded(), small},
        {"scaled", (3.0 * (b + small) - 3.0 * b).Rounded(), Vector3(3.0, 9.0, -3.0)},
        {"scaled on the right", ((b + small) * 0.5 - b * 0.5).Rounded(), Vector3(0.5, 1.5, -0.5)},
        {"divided", ((b + small) / 4 - b / 4).Rounded(), Vector3(0.25, 0.75, -0.25)},
        {"negated", (-(b + small) + b).Rounded(), Vector3(-1.0, -3.0, 1.0)},
        // (1e16, 1, 0) x (1e16, 0, 1) = (1, -1e16, -1e16)
        {"cross",
         (Cross(ExtendedVector3(1e16, 1, 0), ExtendedVector3(1e16, 0, 1)) + ExtendedVector3(0, 1e16, 1e16)).Rounded(),
         Vector3(1.0, 0.0, 0.0)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.computed, c.expected) << c.name;

    // Accumulated as Dot3 accumulates; in double the small parts are lost.
    EXPECT_EQ(Dot(b + small, ExtendedVector3(1, 2, 1)), 6.0L);
    const Vector3 w(1, 2, 1);
    const Vector3 v = (b + small).Rounded();
    EXPECT_EQ(static_cast<double>(Dot(ExtendedVector(v), w)), Dot3(v, w));
    // Triple product of integer vectors: exact, with the sign of the orientation.
    const ExtendedVector3 p(1, 2, 3), q(-2, 0.5, 4), r(0, 0, 1);
    EXPECT_EQ(Dot(Cross(p, q), r), 4.5L);
    EXPECT_EQ(Dot(Cross(q, p), r), -4.5L);
}

TEST(ExtendedVectorTest, SixComponentsIndexFromOne) {
    Vector6 a;
    for (int i = 1; i <= 6; ++i) a[i] = i;
    ExtendedVector6 x = a;
    x[6] = 0.5L;
    EXPECT_EQ(x[1], 1.0L);
    EXPECT_EQ(Dot(x, a), 1 + 4 + 9 + 16 + 25 + 3.0L);
    const Vector6 r = (x - a).Rounded();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(r[i], 0.0) << i;
    EXPECT_EQ(r[6], -5.5);
}

TEST(VectorAlgebra, NormsAndDistance) {
    EXPECT_EQ(SqrNorm3(Vector3(1, 2, 2)), 9.0);
    EXPECT_EQ(Norm3(Vector3(1, 2, 2)), 3.0);
    EXPECT_EQ(Distance3(Vector3(1, 1, 1), Vector3(2, 3, 3)), 3.0);
    Vector6 a;
    for (int i = 1; i <= 6; ++i) a[i] = i;
    EXPECT_EQ(SqrNorm6(a), 91.0);
    EXPECT_EQ(Norm6(a), std::sqrt(91.0));
    // Squares of 1e200 overflow double but not the extended accumulator.
    const double big = std::ldexp(1.0, 600);
    EXPECT_EQ(Norm3(Vector3(3 * big, 4 * big, 0)), 5 * big);
}

TEST(VectorAlgebra, CrossProductsMayWriteIntoAnInput) {
    const Vector3 a = Vector3(1, 2, 3);
    const Vector3 b = Vector3(-2, 0.5, 4);
    Vector3 expected;
    CrossProduct(a, b, expected);
    EXPECT_EQ(expected, Vector3(6.5, -10, 4.5));

    Vector3 x = a;
    CrossProduct(x, b, x);
    EXPECT_EQ(x, expected);
    Vector3 y = b;
    CrossProduct(a, y, y);
    EXPECT_EQ(y, expected);

    Vector3 n = a;
    NormalizedCrossProduct(n, b, n);
    const double len = Norm3(expected);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(n[k], expected[k] / len, 1e-16);
}

TEST(VectorAlgebra, NormalizedCrossProductOfPerpendicularUnitsIsThePlainCrossProduct) {
    const double c = std::sqrt(0.5);
    const std::vector<std::pair<Vector3, Vector3>> pairs = {{Vector3(1, 0, 0), Vector3(0, 1, 0)},
                                                            {Vector3(0, 0, 1), Vector3(1, 0, 0)},
                                                            {Vector3(c, c, 0), Vector3(0, 0, -1)}};
    for (const auto& [a, b] : pairs) {
        Vector3 plain;
        Vector3 unit;
        CrossProduct(a, b, plain);
        NormalizedCrossProduct(a, b, unit);
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(unit[k], plain[k], 1e-16);
        EXPECT_FALSE(IsDegenerateNormal(unit));
    }
}

TEST(VectorAlgebra, NormalizedCrossProductMarksDegenerateResults) {
    struct Case {
        Vector3 a, b;
    };
    const std::vector<Case> cases = {
        {Vector3(1, 2, 3), Vector3(2, 4, 6)},  // parallel: a x b = 0 exactly
        {Vector3(0, 0, 0), Vector3(1, 2, 3)},  // zero vector
        {Vector3(std::ldexp(1.0, -35), 0, 0), Vector3(0, 0, std::ldexp(1.0, -35))},  // |a x b| < 1e-21
    };
    for (const auto& c : cases) {
        Vector3 plain;
        Vector3 n;
        CrossProduct(c.a, c.b, plain);
        NormalizedCrossProduct(c.a, c.b, n);
        EXPECT_EQ(n[1], 3.0);
        EXPECT_TRUE(IsDegenerateNormal(n));
        EXPECT_EQ(n[2], plain[2]);
        EXPECT_EQ(n[3], plain[3]);
    }
    // Just above the threshold the result is a true unit vector.
    Vector3 n;
    NormalizedCrossProduct(Vector3(std::ldexp(1.0, -30), 0, 0), Vector3(0, std::ldexp(1.0, -30), 0), n);
    EXPECT_EQ(n, Vector3(0, 0, 1));
}

// Vectors measured against lengths whose product is the scale: a, b and
// the scale times powers of two (exact in doubles, so the products are
// too) keep the verdict and the unit vector of the scale 1, which is
// NormalizedCrossProduct's, whether the vectors are perpendicular, nearly
// dependent, dependent or dependent but for a part below the bar.
TEST(VectorAlgebra, NormalizedCrossProductAtScaleJudgesScaledVectorsAlike) {
    struct Case {
        const char* name;
        Vector3 a, b;
        bool degenerate;
    };
    const Case cases[] = {
        {"perpendicular", Vector3(1, 2, 3), Vector3(-2, 1, 0), false},
        {"at an angle of 2^-40", Vector3(1, 0, 0), Vector3(1, std::ldexp(1.0, -40), 0), false},
        {"parallel", Vector3(1, 2, 3), Vector3(-2, -4, -6), true},
        {"apart by 2^-70", Vector3(1, 0, 0), Vector3(1, std::ldexp(1.0, -70), 0), true},
        {"zero", Vector3(0, 0, 0), Vector3(1, 2, 3), true},
    };
    for (const Case& c : cases) {
        Vector3 atOne, plain;
        NormalizedCrossProductAtScale(c.a, c.b, 1, atOne);
        NormalizedCrossProduct(c.a, c.b, plain);
        EXPECT_EQ(atOne, plain) << c.name;
        EXPECT_EQ(IsDegenerateNormal(atOne), c.degenerate) << c.name;
        for (int e : {-400, -60, -1, 1, 60, 400}) {
            const double f = std::ldexp(1.0, e);
            const Vector3 fa(f * c.a[1], f * c.a[2], f * c.a[3]), fb(f * c.b[1], f * c.b[2], f * c.b[3]);
            Vector3 n;
            NormalizedCrossProductAtScale(fa, fb, static_cast<Extended>(f) * f, n);
            EXPECT_EQ(IsDegenerateNormal(n), c.degenerate) << c.name << " times 2^" << e;
            if (!c.degenerate) {
                EXPECT_EQ(n, atOne) << c.name << " times 2^" << e;
            }
        }
    }
}

TEST(VectorAlgebra, Determinant33) {
    matrix33 I;
    I(1, 1) = I(2, 2) = I(3, 3) = 1.0;
    EXPECT_EQ(Determinant33(I), 1.0);

    matrix33 M;
    const double rows[3][3] = {{2, -1, 0.5}, {3, 4, -2}, {1, 0, 7}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) M(i, j) = rows[i - 1][j - 1];
    EXPECT_EQ(Determinant33(M), 2 * (28 - 0) + 1 * (21 + 2) + 0.5 * (0 - 4));

    for (int j = 1; j <= 3; ++j) M(3, j) = M(1, j);  // two equal rows
    EXPECT_NEAR(Determinant33(M), 0.0, 1e-15);
}

rankMatrix RankMatrixOf(const std::vector<std::vector<double>>& rows) {
    rankMatrix M{};
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) M[4 * (i + 1) + (j + 1)] = rows[i][j];
    return M;
}

TEST(MatrixRankTest, KnownRanks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;
        int n;
        double tol;
        int rank;
    };
    const std::vector<Case> cases = {
        {"all within tol", {{1e-15, -1e-15, 0}, {0, 5e-16, 1e-15}, {0, 0, 0}}, 3, 1e-15, 0},
        {"5x3 rows in a plane", {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}, {1, 3, 4}, {-3, -5, -8}}, 3, 1e-15, 2},
        {"rows in a plane, inexact multiples",
         {{0.1, 0.2, 0.3}, {0.3, 0.6, 0.9}, {0.7, 0.1, 0.8}, {1.1, 0.5, 1.6}},
         3,
         1e-15,
         2},
        {"one row", {{0, 4, 0}}, 3, 1e-15, 1},
        {"one zero row", {{0, 1e-16, 0}}, 3, 1e-15, 0},
        {"full rank 3x3", {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, 3, 1e-15, 3},
        {"full rank 6x3", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}}, 3, 1e-15, 3},
        {"two columns only", {{1, 2, 99}, {2, 4, 99}, {3, 7, 99}}, 2, 1e-15, 2},
        {"entry equal to tol is zero", {{0, 0, 1e-15}, {0, 0, 0}}, 3, 1e-15, 0},
        {"entry just above tol counts", {{0, 0, 1.0000000000000002e-15}, {0, 0, 0}}, 3, 1e-15, 1},
        {"NaN counts as zero", {{nan, 0, 0}, {0, 1, 0}}, 3, 1e-15, 1},
        {"third direction 1e-14 above tol", {{1, 0, 0}, {0, 1, 0}, {1, 1, 1e-14}}, 3, 1e-15, 3},
        {"third direction 1e-14 below tol", {{1, 0, 0}, {0, 1, 0}, {1, 1, 1e-14}}, 3, 1e-13, 2},
    };
    for (const auto& c : cases) {
        rankMatrix M = RankMatrixOf(c.rows);
        EXPECT_EQ(MatrixRank(M, static_cast<int>(c.rows.size()), c.n, c.tol), c.rank) << c.name;
    }
}

TEST(MatrixRankTest, PivotIsTheLargestEntry) {
    // Rows (0.5, 1, 0) and 0: pivot 1, columns 1 and 2 are swapped and row 1 becomes (1, 0.5, 0).
    rankMatrix M = RankMatrixOf({{0.5, 1, 0}, {0, 0, 0}});
    M[0] = M[4] = 77.0;  // row 0 and column 0 are never read or written
    EXPECT_EQ(MatrixRank(M, 2, 3, 1e-15), 1);
    EXPECT_EQ(M[5], 1.0);
    EXPECT_EQ(M[6], 0.5);
    EXPECT_EQ(M[7], 0.0);
    EXPECT_EQ(M[0], 77.0);
    EXPECT_EQ(M[4], 77.0);
    // Rows (1, 0.5, 0) and 0 are left as they are.
    M = RankMatrixOf({{1, 0.5, 0}, {0, 0, 0}});
    EXPECT_EQ(MatrixRank(M, 2, 3, 1e-15), 1);
    EXPECT_EQ(M[5], 1.0);
    EXPECT_EQ(M[6], 0.5);
}

// Rows that span a line or a plane exactly, each rounded to double, at sizes
// 1e-150..1e150, with tol the rounding of the largest entry: the rank is that
// of the span, never more. A third row with a direction far above the
// rounding still counts. Pivoting on the smallest entry above tol took a
// rounding residue as pivot and read them full.
TEST(MatrixRankTest, RoundedRowsOfLowerRankAtEverySize) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> digits(-99, 99);
    auto decimal = [&] { return digits(rng) / 100.0; };
    int lowerRankCases = 0;
    for (int e = -150; e <= 150; e += 10) {
        const double size = std::pow(10.0, e);
        for (int sample = 0; sample < 20; ++sample) {
            const int rank = 1 + sample % 2;
            const std::array<double, 3> p = {decimal(), decimal(), decimal()}, q = {decimal(), decimal(), decimal()};
            std::vector<std::vector<double>> rows;
            double largest = 0;
            for (int r = 0; r < 6; ++r) {
                const long double a = decimal(), b = rank == 2 ? decimal() : 0.0;
                std::vector<double> row;
                for (int j = 0; j < 3; ++j) {
                    row.push_back(static_cast<double>(size * (a * p[j] + b * q[j])));
                    largest = std::max(largest, std::fabs(row.back()));
                }
                rows.push_back(row);
            }
            const double tol = 0x1p-52 * largest;
            rankMatrix M = RankMatrixOf(rows);
            const int read = MatrixRank(M, 6, 3, tol);
            EXPECT_LE(read, rank) << "size " << size << ", sample " << sample;
            lowerRankCases += read == rank;
            // A third direction, a thousandth of the largest entry across the plane.
            const std::array<double, 3> n = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
                                             p[0] * q[1] - p[1] * q[0]};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (rank < 2 || length < 1e-3) continue;
            for (int j = 0; j < 3; ++j) rows[5][j] += 1e-3 * largest * n[j] / length;
            M = RankMatrixOf(rows);
            EXPECT_EQ(MatrixRank(M, 6, 3, tol), 3) << "size " << size << ", sample " << sample;
        }
    }
    // A direction of a random decimal combination is rarely below the rounding.
    EXPECT_GE(lowerRankCases, 31 * 20 * 9 / 10);
}

// Rows off by multiples c_i d of one known vector d, |c_i| <= tilt, at sizes
// 1e-100..1e100: a tilt off the rows' span makes no direction of its own,
// and a tilt along a direction already counted hides no small direction of
// the span, however far the small one lies below tilt |d|. Against tol and
// tilt |d| in every entry the first would read full, the second short.
TEST(MatrixRankTest, RowsTiltedAlongOneVector) {
    const std::array<double, 3> p = {0.36, 0.48, 0.8}, q = {0.8, -0.6, 0}, o = {0.48, 0.64, -0.6};
    struct Case {
        const char* name;
        double strong, weak;  // sizes of the rows' directions along p and q
        std::array<double, 3> d;
        int rank;
    };
    const std::vector<Case> cases = {
        {"nothing but tilt", 0, 0, o, 0},
        {"one direction, tilted off it", 1, 0, o, 1},
        {"tilted along the strong direction, weak one 1e-9", 1, 1e-9, p, 2},
        {"tilted along the weak direction, which stands clear of it", 1, 1e-3, q, 2},
    };
    const double tilt = 1e-6;
    const std::array<double, 5> c = {1, -0.7, 0.4, 0.9, -0.2};  // each row's share of the tilt
    for (double size : {1e-100, 1.0, 1e100})
        for (const auto& k : cases) {
            std::vector<std::vector<double>> rows;
            for (int i = 0; i < 5; ++i) {
                const double a = (i + 1) * 0.3 * k.strong, b = (i % 2 ? 1 : -1) * k.weak;
                std::vector<double> row;
                for (int j = 0; j < 3; ++j) row.push_back(size * (a * p[j] + b * q[j] + tilt * c[i] * k.d[j]));
                rows.push_back(row);
            }
            RowTilt t;
            for (int j = 1; j <= 3; ++j) t.direction[j] = size * k.d[j - 1];
            for (int i = 1; i <= 5; ++i) t.size[i] = tilt;
            rankMatrix M = RankMatrixOf(rows);
            EXPECT_EQ(MatrixRank(M, 5, 3, 0x1p-52 * size, t), k.rank) << k.name << " at size " << size;
        }
}

TEST(MatrixRankTest, RejectsSizesBeyondItsStorage) {
    rankMatrix M{};
    EXPECT_THROW(MatrixRank(M, 8, 3, 1e-15), Exception);
    EXPECT_THROW(MatrixRank(M, 3, 4, 1e-15), Exception);
    EXPECT_THROW(MatrixRank(M, -1, 3, 1e-15), Exception);
    EXPECT_EQ(MatrixRank(M, 7, 3, 1e-15), 0);
}

// ---------------------------------------------------------------------------
// Point lists

TEST(NodeLists, CurveListGrowsByFiftyWhenFullAndKeepsItsOrder) {
    nodeArray na = EmptyNodeArray(200);
    for (int i = 0; i < 200; ++i) AppendNode(na, i % 7 == 0, Vector2(i, -i), curveChunk);
    EXPECT_EQ(na.xx.size(), 200u);
    AppendNode(na, 0, Vector2(200, -200), curveChunk);
    EXPECT_EQ(na.last, 200);
    EXPECT_EQ(na.xx.size(), 250u);
    for (int i = 0; i <= na.last; ++i) {
        EXPECT_EQ(na.xx[size_t(i)].x, Vector2(i, -i)) << i;
        EXPECT_EQ(na.xx[size_t(i)].key, i % 7 == 0 && i < 200) << i;
    }
}

TEST(NodeLists, FirstSpecialPointGoesIntoAnEmptyListGrownByTen) {
    nodeArray na = EmptyNodeArray(0);
    EXPECT_EQ(na.last, -1);
    StorePoint(na, Vector2(0.25, -0.5));
    EXPECT_EQ(na.last, 0);
    EXPECT_EQ(na.xx.size(), 10u);
    EXPECT_EQ(na.xx[0].x, Vector2(0.25, -0.5));
}

}  // namespace
