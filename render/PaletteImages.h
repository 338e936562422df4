#pragma once
// What the palette window shows, computed from the curve state without a
// window: the hue/saturation disk, the lightness columns, and the curve of
// the current side as the polylines drawn over them. Images are 32-bit
// rasters of pixel words 0x00RRGGBB written row by row; the routines read
// the boxes' geometry from the curve state and clip to the image given.
// Main thread only, like the curve state they read.
#include <vector>

#include "geometry/VectorsAndUtil.h"
#include "render/ColorModel.h"
#include "render/RenderBuffers.h"

// The lightness of the disk image.
constexpr double diskLightness = 0.55;
// The grey of the disk's centre, where no hue exists.
constexpr uint32_t diskCentrePixel = 0x8C8C8C;

// Every pixel of the hue/saturation box within the disk (the rim included)
// gets the colour of its hue and saturation, for side tg, at lightness 0.55;
// the centre gets the grey of saturation 0. Pixels outside the disk are left
// as they are.
void PaintHSDisk(const GammaCurves& curves, Bitmap32& image);

// Column c of the lightness image: every lightness of hs, 1 (white) in row 0
// down to 0 (black) in the last row of the lightness box.
void FillLColumn(const GammaCurves& curves, HueSat hs, int c, Bitmap32& image);

// Builds the coefficients of side tg and samples its curve at
// t = c / LRect.Right for every column c = 1 .. LRect.Right - 1: entry c - 1
// is the sample of column c.
std::vector<Vector3> SampleColumns(GammaCurves& curves);

// Columns 1 .. of the lightness image from the column samples: each shows
// the hue and saturation that the curve has there. Column 0 is not written.
void FillLImage(const GammaCurves& curves, const std::vector<Vector3>& samples, Bitmap32& image);

// The curve in the disk box: the sample of column 1, those of the odd
// columns from 3 on, and then point 12 itself, so that the curve ends
// exactly on the last point.
std::vector<Vector2Int> DiskCurve(const GammaCurves& curves, const std::vector<Vector3>& samples);

// The lightness curve of side tg in the lightness box, y = Lctr.y + z: from
// column 0 at t = 0 through every even column at t = column / LRect.Right,
// ending at the last column on point 12's z. Builds the z coefficients only,
// keeping x and y of the last full build.
std::vector<Vector2Int> LightnessCurve(GammaCurves& curves);

// Where the markers of the 13 points stand: in the disk at the points'
// positions, in the lightness box at column j * LRect.Right div 12 (the last
// at the box's last column) and row Lctr.y + z. Coordinates rounded to whole
// pixels, halves to even.
std::vector<Vector2Int> DiskMarkers(const GammaCurves& curves);
std::vector<Vector2Int> LightnessMarkers(const GammaCurves& curves);
// Column of point j's marker in the lightness box, and of its pick.
int LightnessColumn(const GammaCurves& curves, int j);
