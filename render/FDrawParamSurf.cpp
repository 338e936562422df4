#include "render/FDrawParamSurf.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Exception.h"
#include "render/BandWorkers.h"
#include "render/ColorModel.h"
#include "render/RenderBuffers.h"
#include "render/SegmentOverlay.h"

namespace {
// The threads that draw the bands of every frame; defined first, so that
// they outlive paramSurfDrawer.
BandWorkers bandWorkers;
}  // namespace

TDrawParamSurf paramSurfDrawer;

namespace {

// ---- small vector arithmetic, formed in extended precision and rounded to double ----

Vector3 Make(long double a, long double b, long double c) {
    Vector3 r;
    r[1] = static_cast<double>(a);
    r[2] = static_cast<double>(b);
    r[3] = static_cast<double>(c);
    return r;
}

// ---- rounding guarded against values that are not finite or out of range ----

// Round (halves to the even neighbour) into 0..top; values that are not
// numbers give 0. Below 2^63, adding and removing 2^63 rounds an extended
// value to an integer in the default rounding mode, without a library call.
int32_t RoundInto(Extended v, int32_t top) {
    if (!(v > 0)) return 0;
    if (v >= top) return top;
    constexpr Extended shift = 9223372036854775808.0L;
    return static_cast<int32_t>((v + shift) - shift);
}

// The same for the rasteriser's 32-bit values, without a library call per
// pixel: below 2^23, adding and removing 2^23 rounds a float to an integer
// in the default rounding mode, halves to the even neighbour.
int32_t RoundInto(float v, int32_t top) {
    if (!(v > 0)) return 0;
    if (v >= static_cast<float>(top)) return top;
    constexpr float shift = 8388608.0f;
    return static_cast<int32_t>((v + shift) - shift);
}

// The integers of [lo, hi] that lie in low..high (low >= 0), or false when
// there are none (or a bound is not a number). The bounds are clamped into
// low..high before any conversion; there truncation is the floor.
bool IntegerRange(double lo, double hi, int32_t low, int32_t high, int32_t& first, int32_t& last) {
    if (!(lo <= hi) || hi < low || lo > high) return false;
    const double l = lo > low ? lo : low;
    const double h = hi < high ? hi : high;
    first = static_cast<int32_t>(l);
    if (first < l) ++first;
    last = static_cast<int32_t>(h);
    return first <= last;
}

// ---- the scan conversion shared by the shadow pass and the rasteriser ----

// The determinant e1u e2v - e1v e2u of a triangle's edges, or 0 when it
// names no triangle: below 1e-9, or within what rounding the edges to 32-bit
// floats makes of parallel edges. Collinear corners (a Veronese that is a
// segment, a flat one seen edge-on) would otherwise give slivers whose
// gradients are rounding noise, writing wild depths into the buffers.
float TriangleDeterminant(float e1u, float e1v, float e2u, float e2v) {
    const float p = e1u * e2v, q = e1v * e2u;
    const float det = p - q;
    constexpr float noise = 1.0f / (1 << 20);
    if (!(std::fabs(det) >= 1e-9f) || !(std::fabs(det) > noise * (std::fabs(p) + std::fabs(q)))) return 0;
    return det;
}

// A triangle corner in the plane of the scan: (u, v) with v growing downward.
struct ScanCorner {
    double u;
    double v;
};

// Sorts three corners by v: T2 goes first when its v is smaller than T1's;
// then T3 goes first when smaller than the first, else second when smaller
// than the second. Equal v keeps the incoming order. Returns the indices.
std::array<int, 3> SortByV(double v1, double v2, double v3) {
    std::array<int, 3> o{0, 1, 2};
    const std::array<double, 3> v{v1, v2, v3};
    if (v2 < v1) std::swap(o[0], o[1]);
    if (v3 < v[o[0]]) o = {2, o[0], o[1]};
    else if (v3 < v[o[1]]) o = {o[0], 2, o[1]};
    return o;
}

// Calls span(y, dy, first, last) for every row y of the sorted triangle
// A, B, C (A.v <= B.v <= C.v, A.v < C.v) within the band of rows, with
// dy = y - A.v and the covered integer columns first..last (in 0..last) of
// that row. The upper part runs from A to B with the edges chosen once, the
// lower part from B to C with the edges chosen per row; a row at B.v may be
// visited by both.
template <typename SpanFn>
void ScanTriangle(const ScanCorner& A, const ScanCorner& B, const ScanCorner& C, float e1u, float e1v, float e2u,
                  float e2v, TDrawParamSurf::RowBand rows, int32_t last, SpanFn&& span) {
    const float s2 = e2u / e2v;
    int32_t y0 = 0, y1 = 0, x0 = 0, x1 = 0;
    if (B.v > A.v) {
        const float s1 = e1u / e1v;
        const bool longOnLeft = s2 < s1;
        if (IntegerRange(A.v, B.v, rows.first, rows.last, y0, y1)) {
            for (int32_t y = y0; y <= y1; ++y) {
                const float dy = static_cast<float>(y - A.v);
                const float uLong = static_cast<float>(static_cast<double>(dy) * s2 + A.u);
                const float uShort = static_cast<float>(static_cast<double>(dy) * s1 + A.u);
                const float left = longOnLeft ? uLong : uShort;
                const float right = longOnLeft ? uShort : uLong;
                if (IntegerRange(left, right, 0, last, x0, x1)) span(y, dy, x0, x1);
            }
        }
    }
    if (B.v < C.v) {
        const float s3 = static_cast<float>((static_cast<Extended>(B.u) - C.u) / (static_cast<Extended>(B.v) - C.v));
        if (IntegerRange(B.v, C.v, rows.first, rows.last, y0, y1)) {
            for (int32_t y = y0; y <= y1; ++y) {
                const float dy = static_cast<float>(y - A.v);
                const float uLong = static_cast<float>(static_cast<double>(dy) * s2 + A.u);
                const float uOther = static_cast<float>((y - B.v) * s3 + B.u);
                const float left = uLong < uOther ? uLong : uOther;
                const float right = uLong < uOther ? uOther : uLong;
                if (IntegerRange(left, right, 0, last, x0, x1)) span(y, dy, x0, x1);
            }
        }
    }
}

// The empty shadow-map cell. Distances from the lamp grow with the
// Veronese's box without bound, so only infinity lies beyond all of them: a
// cell that no triangle covers keeps it, and a point looked up there is lit.
constexpr float emptyShadowCell = std::numeric_limits<float>::infinity();
constexpr double lightTolerance = 1.001;

// ---- shading a triangle's pixels ----

// What shading a triangle's pixels needs, computed once per triangle. Six
// attributes are linear over the picture: w and, multiplied by w, the two
// light indices and the three light-space coordinates; dividing by the
// interpolated w makes them perspective-correct.
struct TriangleShading {
    static constexpr int attributes = 6;
    std::array<float, attributes> atA;  // the attributes at corner A
    std::array<float, attributes> perX;  // their change per pixel to the right
    std::array<float, attributes> perY;  // and per row downward
    double ax;  // picture X of corner A
    // The triangle's plane in light space, so that a pixel's own distance
    // can be taken at the shadow cell's integer corner, where the shadow
    // pass measured the stored values; only where that plane is not edge-on.
    float lightPerX, lightPerY;
    bool lightable;
    uint16_t sideWord;
    const uint32_t* gamut;
    // The factor of the inverse depth in the depth test (see DepthTested).
    float depthScale;
};

std::array<float, TriangleShading::attributes> AttributesOf(const pointData& P) {
    const float w = static_cast<float>(P.proj[3]);
    return {w,
            P.key[0] * w,
            P.key[1] * w,
            static_cast<float>(P.projF[1]) * w,
            static_cast<float>(P.projF[2]) * w,
            static_cast<float>(P.projF[3]) * w};
}

// A, B, C sorted by picture Y, e1 = B - A and e2 = C - A in the picture,
// k the inverse of their determinant, facing the side the triangle turns
// to the eye.
TriangleShading ShadingOf(const pointData& A, const pointData& B, const pointData& C, float e1x, float e1y, float e2x,
                          float e2y, float k, TDrawParamSurf::Facing facing) {
    TriangleShading t;
    const float m11 = k * e2y, m12 = -k * e1y, m21 = -k * e2x, m22 = k * e1x;
    t.atA = AttributesOf(A);
    const std::array<float, TriangleShading::attributes> vb = AttributesOf(B), vc = AttributesOf(C);
    for (int n = 0; n < TriangleShading::attributes; ++n) {
        const float d1 = vb[n] - t.atA[n];
        const float d2 = vc[n] - t.atA[n];
        t.perX[n] = d1 * m11 + d2 * m12;
        t.perY[n] = d1 * m21 + d2 * m22;
    }
    t.ax = A.proj[1];

    const float ld1 = static_cast<float>(B.projF[3] - A.projF[3]), ld2 = static_cast<float>(C.projF[3] - A.projF[3]);
    const float bfx = static_cast<float>(B.projF[1] - A.projF[1]), bfy = static_cast<float>(B.projF[2] - A.projF[2]);
    const float cfxA = static_cast<float>(C.projF[1] - A.projF[1]), cfyA = static_cast<float>(C.projF[2] - A.projF[2]);
    const float ldet = bfx * cfyA - bfy * cfxA;
    t.lightable = std::fabs(ldet) > 1e-6f;
    t.lightPerX = t.lightable ? (cfyA * ld1 - bfy * ld2) / ldet : 0.0f;
    t.lightPerY = t.lightable ? (bfx * ld2 - cfxA * ld1) / ldet : 0.0f;

    t.sideWord = facing.gamut ? sideBit : 0;
    t.gamut = palette::gamma[facing.gamut].data();
    t.depthScale = facing.depthScale;
    return t;
}

// The shadow map as the rasteriser reads it: side x side cells.
struct ShadowLookup {
    const float* cells;
    size_t stride;
    float side;
};

// One row of the picture's buffers.
struct PictureRow {
    float* depth;
    uint16_t* words;
    uint32_t* pixels;
};

// The attributes of a triangle along a row dy below corner A, and the
// offset of a column from A; the depth pass and the shading take them alike.
using RowAttributes = std::array<float, TriangleShading::attributes>;
RowAttributes RowStart(const TriangleShading& t, float dy) {
    RowAttributes atRow;
    for (int n = 0; n < TriangleShading::attributes; ++n) atRow[n] = dy * t.perY[n] + t.atA[n];
    return atRow;
}
float ColumnOffset(const TriangleShading& t, int32_t x) { return static_cast<float>(x - t.ax); }
float InverseDepthAt(const TriangleShading& t, float atRow0, float dx) { return dx * t.perX[0] + atRow0; }
// What the depth test compares and zBuffer keeps: the inverse depth w, for
// the reverse side pulled back by its offset.
float DepthTested(const TriangleShading& t, float w) { return w * t.depthScale; }

// Shades one pixel dx right of corner A in the row of atRow, at inverse depth w.
inline void ShadePixel(const TriangleShading& t, const ShadowLookup& shadow, const RowAttributes& atRow, float dx,
                       float w, uint16_t& word, uint32_t& pixel) {
    const float s = 1.0f / w;
    float v = (dx * t.perX[1] + atRow[1]) * s;
    const float key1 = (dx * t.perX[2] + atRow[2]) * s;
    const float fx = (dx * t.perX[3] + atRow[3]) * s;
    const float fy = (dx * t.perX[4] + atRow[4]) * s;
    const float fd = (dx * t.perX[5] + atRow[5]) * s;
    // The cell is tested before any conversion: a cell outside the map (or
    // not a number) leaves the point unlit. Inside it, truncation is the floor.
    if (t.lightable && fx >= 0 && fx < shadow.side && fy >= 0 && fy < shadow.side) {
        const int32_t cu = static_cast<int32_t>(fx), cv = static_cast<int32_t>(fy);
        const float p = fd + (static_cast<float>(cu) - fx) * t.lightPerX + (static_cast<float>(cv) - fy) * t.lightPerY;
        if (lightTolerance * shadow.cells[static_cast<size_t>(cv) * shadow.stride + cu] > p) v += key1;
    }
    // Perspective weights are convex only in front of the eye; the index is
    // kept inside the gamut anyway.
    const int32_t idx = RoundInto(v, palette::gamutSize - 1);
    word = static_cast<uint16_t>(t.sideWord + idx);
    pixel = t.gamut[idx];
}

// Depth-tests and shades the pixels x0..x1 of a row dy below corner A in a
// single pass: a pixel goes to a triangle nearer than all before it (never
// to one at w <= 0 or not a number), so that of equal depths the first
// drawn keeps it. The set-up comes by value, so that the stores into the
// buffers cannot alias what the loop reads.
void ShadeSpan(TriangleShading t, ShadowLookup shadow, float dy, int32_t x0, int32_t x1, PictureRow row) {
    const RowAttributes atRow = RowStart(t, dy);
    for (int32_t x = x0; x <= x1; ++x) {
        const float dx = ColumnOffset(t, x);
        const float w = InverseDepthAt(t, atRow[0], dx);
        const float tested = DepthTested(t, w);
        if (!(tested > row.depth[x])) continue;
        row.depth[x] = tested;
        ShadePixel(t, shadow, atRow, dx, w, row.words[x], row.pixels[x]);
    }
}

// The depth pass over the pixels x0..x1 of a row dy below corner A, for
// triangle n: the same test as the single pass, which records the triangle
// a pixel goes to instead of shading it.
void DepthSpan(const TriangleShading& t, float dy, int32_t x0, int32_t x1, uint32_t n, float* depth,
               uint32_t* shownBy) {
    const float atRow0 = RowStart(t, dy)[0];
    for (int32_t x = x0; x <= x1; ++x) {
        const float tested = DepthTested(t, InverseDepthAt(t, atRow0, ColumnOffset(t, x)));
        if (!(tested > depth[x])) continue;
        depth[x] = tested;
        shownBy[x] = n;
    }
}

// ---- triangles set up once ----

// A triangle of the shadow map: its corners sorted by light-map Y and the
// plane of its distances from the light plane.
struct ShadowTriangle {
    ScanCorner a, b, c;
    float e1u, e1v, e2u, e2v;
    float gu, gv, d0;  // the distance at a and its change per cell right and down
};

// False when the corners name no triangle of the map.
bool SetUpShadowTriangle(const pointData& t1, const pointData& t2, const pointData& t3, ShadowTriangle& s) {
    const std::array<const pointData*, 3> in{&t1, &t2, &t3};
    const std::array<int, 3> o = SortByV(t1.projF[2], t2.projF[2], t3.projF[2]);
    const Vector3& a = in[o[0]]->projF;
    const Vector3& b = in[o[1]]->projF;
    const Vector3& c = in[o[2]]->projF;
    s.e1u = static_cast<float>(b[1] - a[1]);
    s.e1v = static_cast<float>(b[2] - a[2]);
    s.e2u = static_cast<float>(c[1] - a[1]);
    s.e2v = static_cast<float>(c[2] - a[2]);
    const float det = TriangleDeterminant(s.e1u, s.e1v, s.e2u, s.e2v);
    if (det == 0) return false;
    const float k = 1.0f / det;
    const float dd1 = static_cast<float>(b[3] - a[3]), dd2 = static_cast<float>(c[3] - a[3]);
    s.d0 = static_cast<float>(a[3]);
    s.gu = k * (s.e2v * dd1 - s.e1v * dd2);
    s.gv = k * (s.e1u * dd2 - s.e2u * dd1);
    s.a = {a[1], a[2]};
    s.b = {b[1], b[2]};
    s.c = {c[1], c[2]};
    return true;
}

// Keeps in every cell of the rows that the triangle covers the smaller of
// its distance and the stored one.
void ScanShadowTriangle(const ShadowTriangle& s, TDrawParamSurf::RowBand rows, int32_t last, DataBuffer& map) {
    if (s.c.v < rows.first || s.a.v > rows.last) return;
    ScanTriangle(s.a, s.b, s.c, s.e1u, s.e1v, s.e2u, s.e2v, rows, last,
                 [&](int32_t y, float dy, int32_t x0, int32_t x1) {
                     // Locals, which the stores into the map cannot alias.
                     const float rowD = dy * s.gv + s.d0, slope = s.gu;
                     const double u0 = s.a.u;
                     float* cells = map.ScanLine(y);
                     for (int32_t x = x0; x <= x1; ++x) {
                         const float d = static_cast<float>(x - u0) * slope + rowD;
                         cells[x] = d < cells[x] ? d : cells[x];
                     }
                 });
}

// A triangle of the picture: its corners sorted by picture Y and its shading.
struct PictureTriangle {
    ScanCorner a, b, c;
    float e1x, e1y, e2x, e2y;
    TriangleShading shading;
};

// False when the corners name no triangle of the picture.
bool SetUpPictureTriangle(const pointData& t1, const pointData& t2, const pointData& t3, TDrawParamSurf::Facing facing,
                          PictureTriangle& p) {
    const std::array<const pointData*, 3> in{&t1, &t2, &t3};
    const std::array<int, 3> o = SortByV(t1.proj[2], t2.proj[2], t3.proj[2]);
    const pointData& A = *in[o[0]];
    const pointData& B = *in[o[1]];
    const pointData& C = *in[o[2]];
    if (!(A.proj[2] < C.proj[2])) return false;
    p.e1x = static_cast<float>(B.proj[1] - A.proj[1]);
    p.e1y = static_cast<float>(B.proj[2] - A.proj[2]);
    p.e2x = static_cast<float>(C.proj[1] - A.proj[1]);
    p.e2y = static_cast<float>(C.proj[2] - A.proj[2]);
    const float det = TriangleDeterminant(p.e1x, p.e1y, p.e2x, p.e2y);
    if (det == 0) return false;
    p.shading = ShadingOf(A, B, C, p.e1x, p.e1y, p.e2x, p.e2y, 1.0f / det, facing);
    p.a = {A.proj[1], A.proj[2]};
    p.b = {B.proj[1], B.proj[2]};
    p.c = {C.proj[1], C.proj[2]};
    return true;
}

// Calls span(y, dy, x0, x1) for the covered pixels of the triangle within the rows.
template <typename SpanFn>
void ScanPictureTriangle(const PictureTriangle& p, TDrawParamSurf::RowBand rows, int32_t last, SpanFn&& span) {
    if (p.c.v < rows.first || p.a.v > rows.last) return;
    ScanTriangle(p.a, p.b, p.c, p.e1x, p.e1y, p.e2x, p.e2y, rows, last, span);
}

PictureRow PictureRowAt(int32_t y) { return {zBuffer.ScanLine(y), colorIndexMap.ScanLine(y), sceneBitmap.ScanLine(y)}; }

ShadowLookup ShadowMap(int32_t side) {
    return {fBuffer.ScanLine(0), static_cast<size_t>(fBuffer.Width()), static_cast<float>(side)};
}

// What the light camera's fit adds to the box's extent along each axis of
// the light map, so that a box seen edge-on from the lamp (no extent along
// one axis) still gives a finite scale. For a box of diagonal 1 or more it
// is 1.1e-6, which moves the scale by a millionth at most; below, it is that
// share of the diagonal, so that a small box is fitted as a large one of its
// shape instead of being padded by more than its own size.
long double LightFitPad(double diagonal) { return 1.1e-6L * std::min(1.0, diagonal); }

// ---- a frame's triangles sorted into slices of rows ----

// Every triangle of a frame set up once, for every slice of rows the
// numbers of the triangles that reach it, and for every pixel with an
// inverse depth the number of the triangle it shows. The bands share the mesh out:
// each sets up the triangles of its share and files them under
// bins[share * slices + slice], in drawing order; once all have done so,
// a slice's triangles in drawing order are its bins of shares 0, 1, ...
// One frame at a time.
struct SortedTriangles {
    std::vector<ShadowTriangle> shadow;
    std::vector<PictureTriangle> picture;
    std::vector<std::vector<uint32_t>> shadowBins, pictureBins;
    int32_t shares = 0, slices = 0;
    Raster<uint32_t> shownBy;

    void Prepare(size_t triangles, int32_t side, int32_t shareCount, int32_t sliceCount) {
        shownBy.Resize(side, side);
        shadow.resize(triangles);
        picture.resize(triangles);
        shares = shareCount;
        slices = sliceCount;
        const size_t bins = static_cast<size_t>(shares) * static_cast<size_t>(slices);
        shadowBins.resize(bins);
        pictureBins.resize(bins);
    }
    // Empties the bins of a share before the share is filed again.
    void ClearShare(int32_t share) {
        for (int32_t s = 0; s < slices; ++s) {
            shadowBins[Bin(share, s)].clear();
            pictureBins[Bin(share, s)].clear();
        }
    }
    size_t Bin(int32_t share, int32_t slice) const {
        return static_cast<size_t>(share) * static_cast<size_t>(slices) + static_cast<size_t>(slice);
    }
    // Calls fn(n) for the triangles of the slice in drawing order.
    template <typename Fn>
    void ForEachInSlice(const std::vector<std::vector<uint32_t>>& bins, int32_t slice, Fn&& fn) const {
        for (int32_t share = 0; share < shares; ++share) {
            for (uint32_t n : bins[Bin(share, slice)]) fn(n);
        }
    }
};
SortedTriangles sortedTriangles;

constexpr uint32_t segmentColour = 0x00FF00;
constexpr int32_t segmentPiece = 5;
constexpr int32_t startSide = panelSide;

}  // namespace

TDrawParamSurf::TDrawParamSurf() {
    min3DRed = Make(-1, -1, -1);
    max3DRed = Make(1, 1, 1);
    ctr3DRed = Make(0, 0, 0);
    InitializeCameras(startSide);
}

// ---------------------------------------------------------------- cameras

Vector3 TDrawParamSurf::ProjectToFocusPlaneRealAndDist(const Vector3& x) const {
    return Make((static_cast<long double>(Dot3(fH, x)) - cf1) * cf0 + cfx,
                (static_cast<long double>(Dot3(fV, x)) - cf2) * cf0 + cfy, static_cast<long double>(Dot3(fN, x)) - cf3);
}

TDrawParamSurf::CornerExtent TDrawParamSurf::FitCorners(Vector3 (TDrawParamSurf::*project)(const Vector3&)
                                                            const) const {
    CornerExtent e{1e20, -1e20, 1e20, -1e20};
    for (int i = 0; i <= 1; ++i) {
        for (int j = 0; j <= 1; ++j) {
            for (int k = 0; k <= 1; ++k) {
                const Vector3 corner =
                    Make(i * static_cast<long double>(min3DRed[1]) + (1 - i) * static_cast<long double>(max3DRed[1]),
                         j * static_cast<long double>(min3DRed[2]) + (1 - j) * static_cast<long double>(max3DRed[2]),
                         k * static_cast<long double>(min3DRed[3]) + (1 - k) * static_cast<long double>(max3DRed[3]));
                const Vector3 p = (this->*project)(corner);
                e.minX = std::min(e.minX, p[1]);
                e.maxX = std::max(e.maxX, p[1]);
                e.minY = std::min(e.minY, p[2]);
                e.maxY = std::max(e.maxY, p[2]);
            }
        }
    }
    return e;
}

// The zoom that makes the box fill 95 % of the picture side in its larger
// projected direction; the eye and frame must be in place and c0 = 1.
void TDrawParamSurf::FitZoom(int32_t w) {
    const CornerExtent e = FitCorners(&TDrawParamSurf::ProjectToPaneRealAndInv);
    const double ext = std::max(e.maxX - e.minX, e.maxY - e.minY);
    const double padded = ext + 1e-6;
    if (static_cast<long double>(padded) > 1e-6L) c0 = static_cast<double>(w * 0.95L / padded);
}

void TDrawParamSurf::PlaceEyeFromFrame() {
    span3D = Distance3(min3DRed, max3DRed);
    dist = static_cast<double>(3.5L * span3D);
}

void TDrawParamSurf::FrameFromViewPoint(int32_t w) {
    PlaceEyeFromFrame();
    viewPoint = Make(static_cast<long double>(ctr3DRed[1]) + dist, ctr3DRed[2], ctr3DRed[3]);
    vN = Make(-1, 0, 0);
    vH = Make(0, 1, 0);
    vV = Make(0, 0, -1);
    c0 = 1;
    c1 = Dot3(viewPoint, vH);
    c2 = Dot3(viewPoint, vV);
    c3 = Dot3(viewPoint, vN);
    cx = cy = w / 2;
    FitZoom(w);
}

void TDrawParamSurf::GetCorrectViewPoint(int32_t w) {
    PlaceEyeFromFrame();
    viewPoint = (ExtendedVector3(ctr3DRed) - static_cast<Extended>(dist) * ExtendedVector3(vN)).Rounded();
    c1 = Dot3(viewPoint, vH);
    c2 = Dot3(viewPoint, vV);
    c3 = Dot3(viewPoint, vN);
    c0 = 1;
    FitZoom(w);
}

void TDrawParamSurf::FrameFromFocus(int32_t w) {
    const long double eyeDistance = Distance3(ctr3DRed, viewPoint);
    const Vector3 upLeft = (ExtendedVector3(vH) + ExtendedVector3(vV)).Rounded();
    focus = (ExtendedVector3(viewPoint) - 0.3L * eyeDistance * ExtendedVector3(upLeft)).Rounded();
    // The direction is rounded to double before it is scaled to unit length.
    const Vector3 toCentre = (ExtendedVector3(ctr3DRed) - ExtendedVector3(focus)).Rounded();
    fN = (ExtendedVector3(toCentre) / Extended{Distance3(ctr3DRed, focus)}).Rounded();
    const long double h = std::hypot(static_cast<long double>(fN[1]), static_cast<long double>(fN[2]));
    if (h <= 1e-6L) {
        fH = Make(1, 0, 0);
        fV = Make(0, 1, 0);
    } else {
        fH = Make(fN[2] / h, -fN[1] / h, 0);
        fV = Make(-static_cast<long double>(fH[2]) * fN[3], static_cast<long double>(fH[1]) * fN[3], -h);
    }
    cf0 = 1;
    cf1 = Dot3(focus, fH);
    cf2 = Dot3(focus, fV);
    cf3 = Dot3(focus, fN);
    // The corners are measured from the lamp's axis, without an offset: added
    // to w / 2 first, a small box's extent would keep only the digits above
    // the last place of w / 2.
    cfx = cfy = 0;
    const CornerExtent e = FitCorners(&TDrawParamSurf::ProjectToFocusPlaneRealAndDist);
    const long double pad = LightFitPad(span3D);
    const long double a = w / ((static_cast<long double>(e.maxX) - e.minX) + pad);
    const long double b = w / ((static_cast<long double>(e.maxY) - e.minY) + pad);
    const double s = static_cast<double>(std::min(a, b));
    // The box's maximum corner lands at about w on both axes.
    cfx = static_cast<double>(std::nearbyint(w - e.maxX * static_cast<long double>(s)));
    cfy = static_cast<double>(std::nearbyint(w - e.maxY * static_cast<long double>(s)));
    cf0 = s;
}

void TDrawParamSurf::InitializeCameras(int32_t w) {
    FrameFromViewPoint(w);
    FrameFromFocus(w);
}

Extended TDrawParamSurf::TrackballRadius() const { return 0.3L * span3D / 2; }

bool TDrawParamSurf::DefinedUnitVector(Vector2Int place, Vector3& theVector) const {
    return LiftToTrackball(place, dist, TrackballRadius(), theVector);
}

void TDrawParamSurf::Zoom(Vector2Int prevPt, Vector2Int curPt) {
    const double f = (prevPt.y - curPt.y) / 500.0 + 1;
    if (std::fabs(c0) <= 1 && f <= 1) return;
    if (std::fabs(c0) >= 10000 && f >= 1) return;
    // A single step of 500 pixels or more downward would make the zoom zero
    // or turn the picture over; it stops at the lower limit instead.
    c0 = f > 0 ? c0 * f : 1;
}

void TDrawParamSurf::MoveViewPoint(Vector2Int prevPt, Vector2Int curPt, TShiftState shift) {
    if (shift.ctrl) {
        Translate(prevPt, curPt);
    } else if (shift.shift) {
        Zoom(prevPt, curPt);
    } else if (TrackballRotate(prevPt, curPt, ctr3DRed, dist, TrackballRadius())) {
        FrameFromFocus(wdth);
    }
}

void TDrawParamSurf::MoveSurface(TShiftState shift, Vector2Int prevPt, Vector2Int curPt) {
    MoveViewPoint(prevPt, curPt, shift);
    DrawSurface();
}

// ---------------------------------------------------------------- data and drawing

void TDrawParamSurf::ReceiveBasicData(const Vector3& min3D, const Vector3& max3D, const Vector3& meanCurvature,
                                      int32_t grid, int32_t w) {
    if (grid < 0 || w < 0) throw Exception("Invalid mesh or picture size");
    min3DRed = min3D;
    max3DRed = max3D;
    ctr3DRed = ((ExtendedVector(min3D) + max3D) / 2).Rounded();
    meanCurv = meanCurvature;
    // At an umbilic point the Veronese is one point and the eye would sit
    // on it; the cameras are fitted to a cube around it instead, sized by
    // the mean curvature segment that the picture still shows.
    if (!(Distance3(min3DRed, max3DRed) > 0)) {
        const double h = Norm3(meanCurv);
        const Extended pad = (h > 0 && std::isfinite(h)) ? h : 1.0;
        const ExtendedVector3 corner(pad, pad, pad);
        min3DRed = (ExtendedVector(ctr3DRed) - corner).Rounded();
        max3DRed = (ExtendedVector(ctr3DRed) + corner).Rounded();
    }
    gr = grid;
    wdth = w;
    ResizeRenderBuffers(w);
    const size_t side = static_cast<size_t>(gr) + 1;
    if (vert.size() != side) {
        vert.resize(side);
        for (auto& row : vert) row.resize(side);
    }
    if (sceneBitmap.Width() != w) sceneBitmap.Resize(w, w);
}

void TDrawParamSurf::ComputeSurface(const VertexWriter& writeVertexes) {
    GetCorrectViewPoint(wdth);
    FrameFromFocus(wdth);
    writeVertexes(vert);
    DrawSurface();
}

void TDrawParamSurf::DrawSurface() {
    const uint32_t background = palette::gamma[0][0];
    sceneBitmap.brushColor = SwapRedBlue(background);
    DrawFrame(background);
}

void TDrawParamSurf::DrawSurfaceWithoutClips() { DrawFrame(std::nullopt); }

void TDrawParamSurf::DrawFrame(std::optional<uint32_t> background) {
    // The picture is drawn over the whole bitmap; one of another size (a
    // picture of the other renderer put in its place) is made to fit first.
    if (sceneBitmap.Width() != wdth || sceneBitmap.Height() != wdth) sceneBitmap.Resize(wdth, wdth);
    DrawBands(BandCount(), background);
    // From the tip of H (the mesh origin) to the foot of the normal space.
    DrawSegment(Vector3(), (-ExtendedVector(meanCurv)).Rounded(), segmentPiece, segmentColour);
}

int32_t TDrawParamSurf::BandCount() const {
    constexpr int32_t maxBands = 16, minRows = 16;
    const int32_t wanted =
        threads > 0 ? threads : static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    return std::clamp(std::min(wanted, wdth / minRows), 1, maxBands);
}

TDrawParamSurf::RowBand TDrawParamSurf::SliceRows(int32_t slice, int32_t slices) const {
    return {static_cast<int32_t>(static_cast<int64_t>(slice) * wdth / slices),
            static_cast<int32_t>(static_cast<int64_t>(slice + 1) * wdth / slices) - 1};
}

int32_t TDrawParamSurf::SliceOfRow(int32_t y, int32_t slices) const {
    return static_cast<int32_t>((static_cast<int64_t>(y + 1) * slices - 1) / wdth);
}

// The picture is cut into slices of rows and the mesh into as many shares
// of cell rows; the threads take slices (and shares) one after another
// until none is left, so that a thread held up elsewhere leaves its part
// to the others. The steps are separated by barriers:
//  1. for share k: clear slice k, project and light the vertex rows of the
//     share;
//  2. for share k: set up its triangles, which also read the vertex row
//     above it, and file them under the slices they reach (for the shadow
//     map and for the picture);
//  3. for each slice: the shadow map's rows, and the depth pass: the nearest
//     inverse depth of every pixel and the triangle that gives it;
//  4. for each slice: every pixel shaded once, with that triangle, or given
//     the background where none reached it.
// A slice takes its triangles in the order of the mesh, so every pixel and
// every shadow cell sees the same values as in a single pass over the mesh,
// whichever thread draws it, and no two threads write the same cell.
void TDrawParamSurf::DrawBands(int32_t bands, std::optional<uint32_t> background) {
    constexpr int32_t slicesPerBand = 4, minRows = 8;
    const int32_t slices = std::max(1, std::min(slicesPerBand * bands, wdth / minRows));
    sortedTriangles.Prepare(2 * static_cast<size_t>(gr) * static_cast<size_t>(gr), wdth, slices, slices);
    std::barrier stepDone(bands);
    RowDealer shares(slices, 1), sharesToSetUp(slices, 1), shadowSlices(slices, 1), shadedSlices(slices, 1);
    // A step that raises (a bin that cannot grow) must not leave the other
    // threads waiting at a barrier.
    FirstFailure failure;
    const auto drawBand = [&](int32_t) {
        failure.Guard([&] {
            shares.DealEach([&](int32_t k) {
                ClearDepths(SliceRows(k, slices));
                ProjectShare(k);
            });
        });
        stepDone.arrive_and_wait();
        failure.Guard([&] { sharesToSetUp.DealEach([&](int32_t k) { PrepareShare(k); }); });
        stepDone.arrive_and_wait();
        failure.Guard([&] { shadowSlices.DealEach([&](int32_t k) { ShadowAndDepthRows(k); }); });
        stepDone.arrive_and_wait();
        failure.Guard([&] { shadedSlices.DealEach([&](int32_t k) { ShadeRows(k, background); }); });
    };
    if (!bandWorkers.Run(bands, drawBand)) {
        DrawBands(1, background);
        return;
    }
    failure.RaiseIfAny();
}

void TDrawParamSurf::InitializeBuffers() {
    ClearDepths(AllRows());
    colorIndexMap.Fill({0, 0, wdth, wdth}, 0);
}

void TDrawParamSurf::ClearDepths(RowBand rows) {
    const TRect band{0, rows.first, wdth, rows.last + 1};
    fBuffer.Fill(band, emptyShadowCell);
    zBuffer.Fill(band, 0.0f);
}

void TDrawParamSurf::ComputeGridData() { FillPointDataRows(0, gr); }

void TDrawParamSurf::FillPointDataRows(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
        for (int32_t j = 0; j <= gr; ++j) FillPointData(vert[i][j]);
    }
}

// Both triangles of a cell, in this vertex order, keep the grid's
// orientation, which decides the side bit. Triangle n of the mesh is the
// k-th (0 or 1) of cell (i, j), n = 2 ((i - 1) gr + j - 1) + k; fn(n, t1,
// t2, t3) is called for those of cell row i, between the vertex rows above
// (i - 1) and below (i), in that order.
template <typename TriangleFn>
void TDrawParamSurf::ForEachTriangleOfRow(int32_t i, const std::vector<pointData>& above,
                                          const std::vector<pointData>& below, TriangleFn&& fn) const {
    for (int32_t j = 1; j <= gr; ++j) {
        const uint32_t n = 2 * static_cast<uint32_t>((i - 1) * gr + j - 1);
        fn(n, below[j - 1], below[j], above[j - 1]);
        fn(n + 1, above[j], above[j - 1], below[j]);
    }
}

// Share k of the mesh: the cell rows first..last, and the vertex rows with
// the same numbers (and row 0 for the first share).
TDrawParamSurf::RowBand TDrawParamSurf::ShareRows(int32_t share) const {
    const int32_t shares = sortedTriangles.shares;
    return {share * gr / shares + 1, (share + 1) * gr / shares};
}

void TDrawParamSurf::ProjectShare(int32_t share) {
    const RowBand rows = ShareRows(share);
    FillPointDataRows(share == 0 ? 0 : rows.first, rows.last);
}

// The triangles of share k's cell rows, between vertex rows that every
// share has projected before.
void TDrawParamSurf::PrepareShare(int32_t share) {
    SortedTriangles& sorted = sortedTriangles;
    const auto [first, last] = ShareRows(share);
    sorted.ClearShare(share);
    // Files n under the slices that the rows top..bottom reach.
    const auto file = [&](std::vector<std::vector<uint32_t>>& bins, uint32_t n, double top, double bottom) {
        int32_t y0 = 0, y1 = 0;
        if (!IntegerRange(top, bottom, 0, wdth - 1, y0, y1)) return;
        const int32_t lastSlice = SliceOfRow(y1, sorted.slices);
        for (int32_t slice = SliceOfRow(y0, sorted.slices); slice <= lastSlice; ++slice) {
            bins[sorted.Bin(share, slice)].push_back(n);
        }
    };
    const auto setUp = [&](uint32_t n, const pointData& t1, const pointData& t2, const pointData& t3) {
        ShadowTriangle& s = sorted.shadow[n];
        if (SetUpShadowTriangle(t1, t2, t3, s)) file(sorted.shadowBins, n, s.a.v, s.c.v);
        PictureTriangle& p = sorted.picture[n];
        if (SetUpPictureTriangle(t1, t2, t3, FacingOf(t1, t2, t3), p)) file(sorted.pictureBins, n, p.a.v, p.c.v);
    };
    for (int32_t i = first; i <= last; ++i) ForEachTriangleOfRow(i, vert[i - 1], vert[i], setUp);
}

void TDrawParamSurf::ShadowAndDepthRows(int32_t slice) {
    SortedTriangles& sorted = sortedTriangles;
    const RowBand rows = SliceRows(slice, sorted.slices);
    sorted.ForEachInSlice(sorted.shadowBins, slice,
                          [&](uint32_t n) { ScanShadowTriangle(sorted.shadow[n], rows, wdth - 1, fBuffer); });
    sorted.ForEachInSlice(sorted.pictureBins, slice, [&](uint32_t n) {
        const PictureTriangle& p = sorted.picture[n];
        ScanPictureTriangle(p, rows, wdth - 1, [&](int32_t y, float dy, int32_t x0, int32_t x1) {
            DepthSpan(p.shading, dy, x0, x1, n, zBuffer.ScanLine(y), sorted.shownBy.ScanLine(y));
        });
    });
}

// Every pixel once: shaded with the triangle that the depth pass left it, at
// that triangle's inverse depth there, or, where none reached it, index 0
// and the background. A run of pixels of one triangle takes the row's
// attributes once.
void TDrawParamSurf::ShadeRows(int32_t slice, std::optional<uint32_t> background) {
    const SortedTriangles& sorted = sortedTriangles;
    const RowBand rows = SliceRows(slice, sorted.slices);
    const ShadowLookup shadow = ShadowMap(wdth);
    for (int32_t y = rows.first; y <= rows.last; ++y) {
        const PictureRow row = PictureRowAt(y);
        const uint32_t* shownBy = sorted.shownBy.ScanLine(y);
        // The triangle of the current run, by value, so that the stores
        // into the buffers cannot alias what the loop reads.
        uint32_t shown = UINT32_MAX;
        TriangleShading t{};
        RowAttributes atRow{};
        for (int32_t x = 0; x < wdth; ++x) {
            if (!(row.depth[x] > 0)) {
                row.words[x] = 0;
                if (background) row.pixels[x] = *background;
                continue;
            }
            if (shownBy[x] != shown) {
                shown = shownBy[x];
                const PictureTriangle& p = sorted.picture[shown];
                t = p.shading;
                atRow = RowStart(t, static_cast<float>(y - p.a.v));
            }
            const float dx = ColumnOffset(t, x);
            ShadePixel(t, shadow, atRow, dx, InverseDepthAt(t, atRow[0], dx), row.words[x], row.pixels[x]);
        }
    }
}

void TDrawParamSurf::FillPointData(pointData& pd) const {
    pd.proj = ProjectToPaneRealAndInv(pd.pos);
    pd.projF = ProjectToFocusPlaneRealAndDist(pd.pos);
    AssignCol(pd);
}

void TDrawParamSurf::AssignCol(pointData& pd) const {
    pd.key = {0, 0};
    if (IsDegenerateNormal(pd.nor)) return;
    const Vector3 toEye = (ExtendedVector(viewPoint) - pd.pos).Rounded();
    const Vector3 toLamp = (ExtendedVector(focus) - pd.pos).Rounded();
    const Vector3 V = (ExtendedVector(toEye) / Norm3(toEye)).Rounded();
    const Vector3 L = (ExtendedVector(toLamp) / Norm3(toLamp)).Rounded();
    const double cv = Dot3(V, pd.nor);
    const double cl = Dot3(L, pd.nor);
    const double s = static_cast<double>(2.0L * cl * cv);
    // Ambient and view term: largest where the surface faces the eye
    // squarely, on either side (102..204).
    const int32_t key0 = RoundInto((std::fabs(static_cast<Extended>(cv)) + 1) * (511 * 0.4L) / 2, 511);
    pd.key[0] = static_cast<uint16_t>(key0);
    // Lamp and eye on opposite sides of the surface: no lit term.
    if (!(s > 0)) return;
    // (1 + <R, V>) / 2 for the mirror image R of the light direction.
    const Extended sp = ((1 + static_cast<Extended>(s)) - Dot3(L, V)) / 2;
    const double t = static_cast<double>(std::fabs(static_cast<Extended>(cl)) *
                                         (sp * sp * 0.7L + (std::fabs(static_cast<Extended>(cv)) + 1) * 0.3L / 2));
    const int32_t q = RoundInto(0.6L * 511 * t, 511);
    pd.key[1] = static_cast<uint16_t>(std::min(511 - key0, q));
}

void TDrawParamSurf::ComputeFBuffer() {
    for (int32_t i = 1; i <= gr; ++i) {
        ForEachTriangleOfRow(i, vert[i - 1], vert[i],
                             [&](uint32_t, const pointData& a, const pointData& b, const pointData& c) {
                                 FillFBufferTriangle(a, b, c);
                             });
    }
}

void TDrawParamSurf::FillFBufferTriangle(const pointData& t1, const pointData& t2, const pointData& t3) {
    ShadowTriangle s;
    if (SetUpShadowTriangle(t1, t2, t3, s)) ScanShadowTriangle(s, AllRows(), wdth - 1, fBuffer);
}

uint8_t TDrawParamSurf::Face(const Vector3& a, const Vector3& b, const Vector3& c) const {
    const ExtendedVector3 p = ExtendedVector(a) - viewPoint;
    const ExtendedVector3 q = ExtendedVector(b) - a;
    const ExtendedVector3 r = ExtendedVector(c) - a;
    const double det = static_cast<double>(Dot(p, Cross(q, r)));
    return det < 0 ? 1 : 0;
}

// Only two gamuts exist: any colour count other than 0 means two. The
// depth offset of the reverse side holds in one colour too, so that the
// colour count changes the colours of a picture and nothing else. The
// vertices in the mesh's order.
TDrawParamSurf::Facing TDrawParamSurf::FacingOf(const pointData& t1, const pointData& t2, const pointData& t3) const {
    const uint8_t reverse = Face(t1.pos, t2.pos, t3.pos);
    const float pullBack = static_cast<float>(reverseDepthOffset) * std::numeric_limits<float>::epsilon();
    return {numberOfColors != 0 ? reverse : uint8_t{0}, reverse ? 1.0f - pullBack : 1.0f};
}

void TDrawParamSurf::FillTriangle(const pointData& t1, const pointData& t2, const pointData& t3) {
    PictureTriangle p;
    if (!SetUpPictureTriangle(t1, t2, t3, FacingOf(t1, t2, t3), p)) return;
    const ShadowLookup shadow = ShadowMap(wdth);
    ScanPictureTriangle(p, AllRows(), wdth - 1, [&](int32_t y, float dy, int32_t x0, int32_t x1) {
        ShadeSpan(p.shading, shadow, dy, x0, x1, PictureRowAt(y));
    });
}

void TDrawParamSurf::DrawSegment(const Vector3& vec1, const Vector3& vec2, int32_t maxPart, uint32_t pixel) const {
    const TRect rRed{0, 0, wdth - 1, wdth - 1};
    ::DrawSegment([this](const Vector3& x) { return ProjectToPaneRealAndInv(x); }, rRed, vec1, vec2, maxPart, pixel,
                  veroneseOverlayRules);
}
