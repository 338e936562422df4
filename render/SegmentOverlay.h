#pragma once
// A straight segment of normal space drawn over a rendered picture: clipped
// to a picture window under the camera's perspective, projected, cut into
// short pieces, and each piece drawn into sceneBitmap only where both of its
// ends lie in front of the surface stored in zBuffer. Both renderers use it,
// each with its own projection, window and rules.
#include <cstdint>
#include <functional>

#include "geometry/VectorsAndUtil.h"
#include "platform/Rect.h"

// A point of space to (picture X, picture Y, inverse depth).
using PaneProjection = std::function<Vector3(const Vector3&)>;

// Where the two renderers' overlays differ.
struct SegmentOverlayRules {
    // A piece end of inverse depth w is visible where
    // visibleFactor * (surface inverse depth) < w.
    double visibleFactor;
    // A segment whose two ends lie in front of the eye and round into the
    // window is kept as it is, without clipping.
    bool acceptEndsInside;
    // When both ends have the same depth: true, the clipped ends are
    // projected again and must round into the window; false, an axis along
    // which the projection does not move rejects the segment when that
    // coordinate lies outside the window.
    bool equalDepthRecheck;
};

inline constexpr SegmentOverlayRules veroneseOverlayRules{0.999, true, true};
inline constexpr SegmentOverlayRules focalOverlayRules{0.995, false, false};

// Clips the segment x-y so that its projection lies in the window r (whose
// Right and Bottom are the first coordinates outside it). False when nothing
// remains; on true x and y hold the ends of the visible part.
bool ClipSegmentToRect3D(const PaneProjection& project, const TRect& r, Vector3& x, Vector3& y,
                         const SegmentOverlayRules& rules);

// Draws the visible parts of vec1-vec2 into sceneBitmap in the colour pixel
// (0x00RRGGBB), in pieces of at most max(maxPart, 2) pixels. The window must
// stop one pixel short of zBuffer's right and bottom edges, so that the
// depth test can read each end's right and lower neighbours.
void DrawSegment(const PaneProjection& project, const TRect& window, const Vector3& vec1, const Vector3& vec2,
                 int32_t maxPart, uint32_t pixel, const SegmentOverlayRules& rules);

// Draws the pixels of the line from (x0, y0) towards (x1, y1) into
// sceneBitmap, the end pixel excluded (so consecutive pieces meet without
// overlap and a line of zero length draws nothing). Pixels outside the
// bitmap are skipped.
void DrawLineExcludingEnd(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel);
