// The domain panel's coordinates and its picture of an invariant, made by
// one thread or shared among several, through compiled formulas.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "geometry/FMapR3R6.h"
#include "platform/Exception.h"
#include "render/ColorModel.h"
#include "render/DomainPicture.h"
#include "tests/support/CoordinateFormulas.h"

namespace {

constexpr uint32_t background = 0xDDDDFF;

DomainCoordinates Box(const Vector3& lo, const Vector3& hi) {
    DomainCoordinates box{lo, hi, {}};
    for (int i = 1; i <= 3; ++i) box.edges3D[i] = hi[i] - lo[i];
    return box;
}

// ---------------------------------------------------------------------------
// Coordinates

TEST(DomainCoordinates, PixelsAndPointsCorrespond) {
    const double r2 = std::sqrt(2.0);
    for (const DomainCoordinates& box :
         {Box(Vector3(-r2, -r2, -2), Vector3(r2, r2, 2)), Box(Vector3(0.1, -7, 3), Vector3(0.7, 1e-3, 3.3)),
          Box(Vector3(-1, -1, -1), Vector3(1, 1, 1))}) {
        EXPECT_EQ(box.U(0), box.min3D[1]);
        EXPECT_EQ(box.V(0), box.max3D[2]);
        EXPECT_EQ(box.W(0), box.min3D[3]);
        for (int X = 0; X < domainSide; ++X)
            for (int Y = 0; Y < domainSide; ++Y) {
                const Vector2Int pixel = box.Pixel(Vector3(box.U(X), box.V(Y), 0));
                ASSERT_EQ(pixel.x, X) << Y;
                ASSERT_EQ(pixel.y, Y) << X;
            }
        for (int X = 0; X < meterWidth; ++X) ASSERT_EQ(box.MeterColumn(box.W(X)), X);
    }
}

TEST(DomainCoordinates, MeterColumnOfTheMiddleOfTheRange) {
    const DomainCoordinates box = Box(Vector3(-1, -1, -2), Vector3(1, 1, 2));
    // -2 + 75 * 4 / 151
    EXPECT_NEAR(box.W(75), -0.013245033112582781, 1e-17);
    EXPECT_EQ(box.U(112), 0.0);
    EXPECT_EQ(box.V(112), 0.0);
    EXPECT_EQ(box.MeterColumn(0), 76);  // 75.5: halves go to the even neighbour
}

TEST(DomainCoordinates, HalvesGoToTheEvenPixelAndFarPointsStayInRange) {
    // One unit of u or v per pixel.
    const DomainCoordinates box = Box(Vector3(0, -224, 0), Vector3(224, 0, 151));
    const struct {
        double u, v;
        int X, Y;
    } cases[] = {
        {0.5, -0.5, 0, 0},
        {1.5, -2.5, 2, 2},
        {-0.5, -223.5, 0, 224},
        {1e300, -1e300, INT_MAX / 2, INT_MAX / 2},
        {-1e300, std::numeric_limits<double>::infinity(), -(INT_MAX / 2), -(INT_MAX / 2)},
        {std::nan(""), std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        const Vector2Int pixel = box.Pixel(Vector3(c.u, c.v, 0));
        EXPECT_EQ(pixel.x, c.X) << c.u;
        EXPECT_EQ(pixel.y, c.Y) << c.v;
    }
    EXPECT_EQ(box.MeterColumn(2.5), 2);
    EXPECT_EQ(box.MeterColumn(-1e300), -(INT_MAX / 2));
}

// ---------------------------------------------------------------------------
// Colours

class DomainColours : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < palette::gamutSize; ++i) palette::domainPalette[i] = 0x1000u + i;
        palette::gamma[0][0] = background;
    }
    void TearDown() override { palette::gamma = {}; }
};

TEST_F(DomainColours, ArcTangentOfTheValueChoosesTheEntry) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        uint32_t colour;
    } cases[] = {
        {0, 0x1000 + 256},  // 255.5 rounds to the even neighbour
        {1, 0x1000 + 383},  // 0.75 * 511 = 383.25
        {-1, 0x1000 + 128},  // 0.25 * 511 = 127.75
        {2 / std::sqrt(3.0), 0x1000 + 395},
        {2, 0x1000 + 436},
        {1e308, 0x1000 + 511},
        {-1e308, 0x1000 + 0},
        {inf, background},
        {-inf, background},
        {std::nan(""), background},
    };
    for (const auto& c : cases) EXPECT_EQ(DomainPaletteColour(c.value, background), c.colour) << c.value;
}

// The entry worked out in extended precision throughout, as the definition reads.
uint32_t ExtendedEntryColour(double value) {
    using L = long double;
    const L index = std::nearbyint((std::atan(L(value)) / std::numbers::pi_v<L> + 0.5L) * (palette::gamutSize - 1));
    return palette::domainPalette[static_cast<size_t>(index)];
}

TEST_F(DomainColours, TheEntryIsTheExtendedOneAlsoNextToTheMiddleBetweenTwoEntries) {
    std::vector<double> values;
    // Where the index is a half, and a few units in the last place around it.
    for (int k = 0; k < palette::gamutSize - 1; ++k) {
        const long double angle = ((k + 0.5L) / (palette::gamutSize - 1) - 0.5L) * std::numbers::pi_v<long double>;
        double x = static_cast<double>(std::tan(angle));
        for (int step = 0; step < 3; ++step) x = std::nextafter(x, -1e300);
        for (int step = 0; step < 7; ++step, x = std::nextafter(x, 1e300)) values.push_back(x);
    }
    // Every scale, both signs.
    for (double x = 1e-300; x < 1e300; x *= 1.37) values.insert(values.end(), {x, -x});
    for (const double x : values) ASSERT_EQ(DomainPaletteColour(x, background), ExtendedEntryColour(x)) << x;
}

// ---------------------------------------------------------------------------
// The picture

class DomainPictureTest : public DomainColours {
protected:
    void Compile(const CoordinateFormulas& formulas) {
        const std::array<double, 3> lo = {-1, -1, -1}, hi = {1, 1, 1};
        CompileCoordinates(formulas, lo, hi);
    }

    std::vector<uint32_t> Paint(DomainPicture& picture, double w, const DomainCoordinates& box) {
        std::vector<uint32_t> pixels(domainSide * (domainSide + 3), 0xABCDEF);
        picture.Fill(map, box, w, pixels.data(), domainSide + 3);
        return pixels;
    }

    TMapR3R6 map{50, {}};
    const DomainCoordinates unitBox = Box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
};

TEST_F(DomainPictureTest, FlatAndSingularMapsGiveUniformPictures) {
    DomainPicture picture(3);
    const struct {
        CoordinateFormulas formulas;
        uint32_t colour;
    } cases[] = {
        {{"u", "v", "w", "0", "0", "0"}, 0x1000 + 256},  // H = 0 everywhere
        {{"u", "v", "u+v", "0", "0", "0"}, background},  // no tangent frame anywhere
    };
    for (const auto& c : cases) {
        Compile(c.formulas);
        const std::vector<uint32_t> pixels = Paint(picture, 0.25, unitBox);
        for (int j = 0; j < domainSide; ++j)
            for (int i = 0; i < domainSide + 3; ++i)
                ASSERT_EQ(pixels[j * (domainSide + 3) + i], i < domainSide ? c.colour : 0xABCDEF)
                    << c.formulas[2] << " " << i << ", " << j;
    }
}

TEST_F(DomainPictureTest, TheChosenInvariantAtTheCentreOfThreeParabolas) {
    // At the origin B11 = (2, 0, 0), B22 = (0, 2, 0), B33 = (0, 0, 2): |H| = 2 / sqrt(3), energy 2.
    Compile({"u", "v", "w", "u^2", "v^2", "w^2"});
    DomainPicture picture(2);
    const struct {
        BackFunction invariant;
        uint32_t colour;
    } cases[] = {{&TMapR3R6::NormOfH, 0x1000 + 395}, {&TMapR3R6::MeanCurvEnergy, 0x1000 + 436}};
    for (const auto& c : cases) {
        map.backF = c.invariant;
        const std::vector<uint32_t> pixels = Paint(picture, 0, unitBox);
        EXPECT_EQ(pixels[112 * (domainSide + 3) + 112], c.colour);
    }
}

TEST_F(DomainPictureTest, ThreadsPaintTheSamePictureAsOneThread) {
    DomainPicture alone(1), shared(4);
    const CoordinateFormulas maps[] = {
        {"u", "v", "w", "u^2 + v^2 - w^2", "u^2 - v^2 + w^2", "u v w"},
        // Singular along u = 0 (column 112) and a different invariant landscape:
        // the copies of the other threads must follow the new formulas.
        {"u^3", "v", "w", "sin(v w)", "exp(w) cos(v)", "u^2 w"},
    };
    for (const CoordinateFormulas& formulas : maps) {
        Compile(formulas);
        for (double w : {0.3, -0.7}) {
            const std::vector<uint32_t> expected = Paint(alone, w, unitBox);
            EXPECT_EQ(Paint(shared, w, unitBox), expected) << formulas[0] << " w = " << w;
        }
    }
    // The colours vary over the picture, so equal pictures say something.
    const std::vector<uint32_t> last = Paint(shared, 0.3, unitBox);
    EXPECT_NE(last[5], last[200 * (domainSide + 3) + 50]);
    EXPECT_EQ(last[10 * (domainSide + 3) + 112], background);
}

TEST_F(DomainPictureTest, AFormulaThatFailsAtAPointStopsThePicture) {
    // (10 u)^400 overflows where u > 0.6, the right-hand columns of every row.
    Compile({"u", "v", "w", "(10 u)^400", "0", "0"});
    for (int threads : {1, 4}) {
        DomainPicture picture(threads);
        EXPECT_THROW(Paint(picture, 0, unitBox), Exception) << threads;
    }
    // The same evaluators serve again once the formulas can be evaluated.
    Compile({"u", "v", "w", "(u/10)^400", "0", "0"});
    DomainPicture picture(4);
    EXPECT_NO_THROW(Paint(picture, 0, unitBox));
}

// Whole pictures by one thread, fixed pixel for pixel: the uniform colour
// outside the painted area, the background where the invariant has no value
// and, where a formula fails, exactly the pixels painted before the failing
// one. The digests were taken from pictures made one checked call at a time.
TEST_F(DomainPictureTest, PicturesKeepEveryPixel) {
    const struct {
        CoordinateFormulas formulas;
        double w;
        uint64_t digest;
        int paintedRows;  // rows painted whole before the failure, or all of them
        int paintedInFailingRow;  // pixels of the next row painted before it failed
    } cases[] = {
        // Singular along u = 0: a background column.
        {{"u^3", "v", "w", "sin(v w)", "exp(w) cos(v)", "u^2 w"}, 0.3, 14341730556318608887u, domainSide, 0},
        // The same with a fifth coordinate that overflows in a small disc
        // about the centre of the picture; around that disc the partial
        // derivatives are nearly parallel, and the digest is of the picture
        // whose invariants agree with those of exact derivatives.
        {{"u^3", "v", "w", "sin(v w)", "(1/(u^2+v^2+0.01))^160", "u^2 w"}, 0.3, 2512144720841512230u, 106, 111},
    };
    DomainPicture picture(1);
    const std::ptrdiff_t stride = domainSide + 3;
    for (const auto& c : cases) {
        Compile(c.formulas);
        std::vector<uint32_t> pixels(domainSide * stride, 0xABCDEF);
        const bool failed = [&] {
            try {
                picture.Fill(map, unitBox, c.w, pixels.data(), stride);
                return false;
            } catch (const Exception&) {
                return true;
            }
        }();
        EXPECT_EQ(failed, c.paintedRows < domainSide) << c.formulas[4];
        uint64_t digest = 14695981039346656037u;  // FNV-1a over the pixel words
        int painted = 0;
        for (int j = 0; j < domainSide; ++j)
            for (int i = 0; i < stride; ++i) {
                const uint32_t pixel = pixels[j * stride + i];
                digest = (digest ^ pixel) * 1099511628211u;
                if (i < domainSide && pixel != 0xABCDEF) ++painted;
            }
        EXPECT_EQ(painted, c.paintedRows * domainSide + c.paintedInFailingRow) << c.formulas[4];
        EXPECT_EQ(digest, c.digest) << c.formulas[4];
        EXPECT_EQ(pixels[100 * stride + 112], background) << c.formulas[4];
    }
}

// ---------------------------------------------------------------------------
// Copies of an evaluator

TEST(EvaluatorCopy, RunsItsModelsFormulaUntilTheModelIsBuiltAgain) {
    const std::array<double, 3> lo = {-2, -2, -2}, hi = {2, 2, 2};
    TEvaluator_32 model, copy;
    EXPECT_THROW(copy.Build(model), Exception);  // nothing to copy yet
    globalParser.ParseNewText("sin(u) v^2 + exp(w)/(1+u^2)", "uvw", "", true, lo, hi);
    model.Build(globalParser);
    copy.Build(model);
    const uint64_t first = model.buildSerial;
    EXPECT_NE(first, 0u);

    const double x[9] = {0.3, -1.2, 0.8, 0.5, 1, -2, 0.1, 0.2, 0.3};
    double expected[3], got[3];
    model.SecondD(x, expected);
    copy.SecondD(x, got);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], expected[i]) << i;

    globalParser.ParseNewText("u+v+w", "uvw", "", true, lo, hi);
    model.Build(globalParser);
    EXPECT_NE(model.buildSerial, first);
    copy.SecondD(x, got);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], expected[i]) << "the copy keeps its own code, " << i;
}

}  // namespace
