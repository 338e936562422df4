#pragma once
// The Veronese drawer: the image of the unit tangent sphere under the second
// fundamental form, a surface of the normal 3-space, drawn into sceneBitmap
// as a lit, shadowed, optionally two-coloured triangle mesh, with the mean
// curvature vector over it as a green segment.
//
// Two cameras look at the Veronese box: a perspective view camera at
// viewPoint, mapping a point to (picture X, picture Y, inverse depth), and an
// orthographic light camera along the direction from the lamp `focus` to the
// box centre, mapping a point to (light-map X, light-map Y, distance from the
// light plane) for the shadow map. Picture X grows to the right, Y downward.
// Both cameras are fitted to the box and the drawing's lengths follow it, so
// the form times any factor draws the picture of the form, but for rounding
// and, above a box diagonal of 1, a millionth of the light map's scale.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/PointData.h"
#include "geometry/VectorsAndUtil.h"
#include "platform/ShiftState.h"
#include "render/ViewCamera.h"

class TDrawParamSurf : public ViewCamera {
public:
    // Fills the positions and unit normals of every vertex of the grid; the
    // application passes theMap's ComputeVeroneseVertexes here.
    using VertexWriter = std::function<void(pointDataGrid&)>;

    // Box (-1, -1, -1)..(1, 1, 1), one gamut, both cameras fitted to 496.
    TDrawParamSurf();

    // ---- data and drawing ----

    // Takes a new Veronese box (relative to H), the mean curvature vector H,
    // the mesh size and the picture side; resizes the buffers, the bitmap
    // and the vertex grid. Nothing is drawn and no camera changes. A box
    // reduced to one point (an umbilic point) is padded to a cube of half
    // side |H| (1 when H = 0), so that the cameras can be fitted to it.
    void ReceiveBasicData(const Vector3& min3D, const Vector3& max3D, const Vector3& meanCurvature, int32_t grid,
                          int32_t w);
    // Refits the view zoom and the lamp to the box, lets writeVertexes fill
    // the grid and draws it.
    void ComputeSurface(const VertexWriter& writeVertexes);
    // Draws the stored grid with the current cameras into a bitmap made
    // wdth x wdth; the pixels that it does not cover take the background
    // (index 0 of the first gamut).
    void DrawSurface();
    // The same drawing, leaving the pixels it does not cover as they are. It
    // runs in bands of rows on worker threads and shades each pixel once,
    // with the result of the steps below run as a single pass over the mesh
    // in its order. One drawing at a time.
    void DrawSurfaceWithoutClips();

    // Steps of a drawing.
    void InitializeBuffers();
    void ComputeGridData();
    void FillPointData(pointData& pd) const;
    void AssignCol(pointData& pd) const;
    void ComputeFBuffer();
    void FillFBufferTriangle(const pointData& t1, const pointData& t2, const pointData& t3);
    void FillTriangle(const pointData& t1, const pointData& t2, const pointData& t3);
    // 1 when the triangle a, b, c, in this order, turns its positive side to the eye.
    uint8_t Face(const Vector3& a, const Vector3& b, const Vector3& c) const;
    // The visible parts of the segment vec1-vec2 in the colour `pixel`
    // (0x00RRGGBB), in pieces of at most max(maxPart, 2) pixels.
    void DrawSegment(const Vector3& vec1, const Vector3& vec2, int32_t maxPart, uint32_t pixel) const;

    // ---- cameras ----

    // (light-map X, light-map Y, distance from the light plane).
    Vector3 ProjectToFocusPlaneRealAndDist(const Vector3& x) const;
    // Resets the view camera to its start position and fits it to w.
    void FrameFromViewPoint(int32_t w);
    // Keeps orientation and picture offset, re-places the eye for the
    // current box and refits the zoom to w.
    void GetCorrectViewPoint(int32_t w);
    // Places the lamp relative to the eye and fits the light camera to a
    // w x w light map.
    void FrameFromFocus(int32_t w);
    void InitializeCameras(int32_t w);
    // Trackball: the unit vector of the sphere around the box centre that
    // the pixel's ray points at, by stereographic projection from its back
    // pole. False when no direction exists.
    bool DefinedUnitVector(Vector2Int place, Vector3& theVector) const;
    // One step of a right-drag: translate (Ctrl), zoom (Shift) or rotate.
    void MoveViewPoint(Vector2Int prevPt, Vector2Int curPt, TShiftState shift);
    void MoveSurface(TShiftState shift, Vector2Int prevPt, Vector2Int curPt);

    // Where layers of the two sides coincide (a flat Veronese covered several
    // times by the sphere), their interpolated inverse depths differ only by
    // rounding, and the side shown would change from pixel to pixel. The
    // inverse depth of a pixel is interpolated in 32-bit floats from values
    // rounded at the corners, through gradients whose rounding grows as a
    // triangle thins, and coincident layers come out up to about 4 units of
    // 2^-23 of it apart (relative); 8 units, with a margin for thin
    // triangles, make the obverse show throughout, and move a pixel
    // elsewhere only where the two sides lie that close, at folds and
    // crossings of the surface.
    static constexpr int32_t defaultReverseDepthOffset = 8;

    // Picture and mesh.
    int32_t wdth = 0;
    int32_t gr = 0;
    // 0: one gamut for the whole surface; 1: a gamut for each orientation.
    uint8_t numberOfColors = 0;
    // Threads a drawing is shared among, 0 for one per core; a small picture
    // takes fewer. The picture is the same for any number.
    int32_t threads = 0;
    // The depth test, and zBuffer, take the inverse depth w of the reverse
    // side of the mesh (the triangles for which Face is 1, drawn in the
    // second gamut in two colours) as w (1 - reverseDepthOffset 2^-23): that
    // many rounding units of a 32-bit float, relative to w, farther away.
    // 0 leaves ties of the two sides to the order of drawing. The shadow
    // map takes no offset: it keeps distances from the lamp, not a side, and
    // a point is lit within 0.1 % of the nearest distance, far beyond the
    // rounding that separates coincident layers.
    int32_t reverseDepthOffset = defaultReverseDepthOffset;
    pointDataGrid vert;
    Vector3 meanCurv;

    // The view camera is the base; the box it is fitted to:
    Vector3 min3DRed, max3DRed, ctr3DRed;
    // Light camera: cf0 cells per unit, cf1..cf3 the lamp in the light frame,
    // (cfx, cfy) the light-map offset.
    double cf0 = 0, cf1 = 0, cf2 = 0, cf3 = 0, cfx = 0, cfy = 0;
    // Box diagonal; the eye stays at 3.5 times it from the box centre.
    double span3D = 0, dist = 0;
    Vector3 fN, fH, fV;
    Vector3 focus;

    // Rows first..last of the picture (or of the shadow map).
    struct RowBand {
        int32_t first;
        int32_t last;
    };
    // How a triangle is drawn by the side it turns to the eye: its gamut
    // (0, or 1 for the reverse side in two colours) and the factor of its
    // inverse depth in the depth test (1, or a little less for the reverse
    // side).
    struct Facing {
        uint8_t gamut;
        float depthScale;
    };

private:
    int32_t BandCount() const;
    // Every row of the picture; its last column has the same index.
    RowBand AllRows() const { return {0, wdth - 1}; }
    RowBand SliceRows(int32_t slice, int32_t slices) const;
    int32_t SliceOfRow(int32_t y, int32_t slices) const;
    // A whole frame; pixels that no triangle covers get the background, or
    // are left as they are without one.
    void DrawFrame(std::optional<uint32_t> background);
    void DrawBands(int32_t bands, std::optional<uint32_t> background);
    void ClearDepths(RowBand rows);
    void FillPointDataRows(int32_t first, int32_t last);
    template <typename TriangleFn>
    void ForEachTriangleOfRow(int32_t i, const std::vector<pointData>& above, const std::vector<pointData>& below,
                              TriangleFn&& fn) const;
    Facing FacingOf(const pointData& t1, const pointData& t2, const pointData& t3) const;
    // The steps of a band (see DrawBands).
    RowBand ShareRows(int32_t share) const;
    void ProjectShare(int32_t share);
    void PrepareShare(int32_t share);
    void ShadowAndDepthRows(int32_t slice);
    void ShadeRows(int32_t slice, std::optional<uint32_t> background);

    // Running extent of the eight box corners under a projection at scale 1.
    struct CornerExtent {
        double minX, maxX, minY, maxY;
    };
    CornerExtent FitCorners(Vector3 (TDrawParamSurf::*project)(const Vector3&) const) const;
    void PlaceEyeFromFrame();
    void FitZoom(int32_t w);
    // The trackball's radius: 0.3 of the box's half diagonal.
    Extended TrackballRadius() const;
    void Zoom(Vector2Int prevPt, Vector2Int curPt);
};

// The one drawer of the program.
extern TDrawParamSurf paramSurfDrawer;
