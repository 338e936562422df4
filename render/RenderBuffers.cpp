#include "render/RenderBuffers.h"

#include <algorithm>

#include "platform/Exception.h"
#include "render/ColorModel.h"

template <typename T>
void Raster<T>::Resize(int width, int height) {
    if (width < 0 || height < 0) throw Exception("Invalid picture size");
    if (width == width_ && height == height_) return;
    Cells cells(static_cast<size_t>(width) * static_cast<size_t>(height), T{});
    const int keptRows = std::min(height, height_);
    const int keptColumns = std::min(width, width_);
    for (int y = 0; y < keptRows; ++y) {
        const T* from = ScanLine(y);
        std::copy(from, from + keptColumns, cells.data() + static_cast<size_t>(y) * width);
    }
    cells_ = std::move(cells);
    width_ = width;
    height_ = height;
}

template <typename T>
void Raster<T>::Reshape(int width, int height) {
    if (width < 0 || height < 0) throw Exception("Invalid picture size");
    if (width == width_ && height == height_) return;
    Cells().swap(cells_);
    width_ = height_ = 0;
    Cells(static_cast<size_t>(width) * static_cast<size_t>(height)).swap(cells_);
    width_ = width;
    height_ = height;
}

template <typename T>
void Raster<T>::Fill(const TRect& r, T value) {
    const int left = std::max(r.Left, 0);
    const int right = std::min(r.Right, width_);
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, height_); ++y) {
        if (left < right) std::fill(ScanLine(y) + left, ScanLine(y) + right, value);
    }
}

template <typename T>
void Raster<T>::Release() {
    Cells().swap(cells_);
    width_ = 0;
    height_ = 0;
}

template class Raster<uint32_t>;
template class Raster<float>;
template class Raster<uint16_t>;

// Constant-initialised, so that they are valid (empty) even for code that
// runs before this module's start-up.
constinit Bitmap32 sceneBitmap;
constinit wordMap colorIndexMap;
constinit DataBuffer zBuffer;
constinit DataBuffer fBuffer;

void CreateRenderBuffers() {
    sceneBitmap.Resize(panelSide, panelSide);
    sceneBitmap.brushColor = 0xFFFFFF;
    // A new picture shows its white brush until the first drawing, not black.
    sceneBitmap.Fill(sceneBitmap.Extent(), SwapRedBlue(sceneBitmap.brushColor));
    ResizeRenderBuffers(panelSide);
}

void ResizeRenderBuffers(int n) {
    zBuffer.Resize(n, n);
    fBuffer.Resize(n, n);
    colorIndexMap.Resize(n, n);
}

void FreeRenderBuffers() {
    sceneBitmap.Release();
    zBuffer.Release();
    fBuffer.Release();
    colorIndexMap.Release();
}

void PaintColorIndexMap() {
    sceneBitmap.brushColor = SwapRedBlue(palette::gamma[0][0]);
    // drawRect is always the panel; the clipping only matters if the buffers
    // were released or made smaller than the panel.
    const int rows = std::min({drawRect.Bottom, sceneBitmap.Height(), colorIndexMap.Height()});
    const int columns = std::min({drawRect.Right, sceneBitmap.Width(), colorIndexMap.Width()});
    for (int y = 0; y < rows; ++y) {
        uint32_t* line = sceneBitmap.ScanLine(y);
        for (int x = 0; x < columns; ++x) {
            const uint16_t w = colorIndexMap(x, y);
            // Only indices 0..511 are ever stored; masking to the gamut size
            // keeps any other word inside its gamut instead of past the table.
            line[x] = palette::gamma[(w & sideBit) ? 1 : 0][w & (palette::gamutSize - 1)];
        }
    }
}

void FillBitmapSquare(Bitmap32& bm, int n, uint32_t pixel) { bm.Fill({0, 0, n, n}, pixel); }

namespace {
// The module's start-up and shutdown.
struct RenderBuffersLifetime {
    RenderBuffersLifetime() { CreateRenderBuffers(); }
    ~RenderBuffersLifetime() { FreeRenderBuffers(); }
} renderBuffersLifetime;
}  // namespace
