#pragma once
// The picture both renderers draw into and the per-pixel buffers that go with
// it. Every buffer is one contiguous block stored row after row and addressed
// (column, row) from the top-left corner, so that a band of rows is a
// contiguous slice. The render threads own whole rows, a band or rows dealt
// one by one: no two write the same cell.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/Rect.h"

// The allocator of the cells: a cell made without a value is left as the
// memory holds it, so that a picture about to be drawn whole is not written
// twice, and its pages are first touched by the threads that draw it.
template <typename T>
struct CellAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = CellAllocator<U>;
    };
    constexpr CellAllocator() noexcept = default;
    template <typename U>
    constexpr CellAllocator(const CellAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
class Raster {
public:
    constexpr Raster() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect Extent() const { return {0, 0, width_, height_}; }

    // The cell of column x, row y.
    T& operator()(int x, int y) { return cells_[static_cast<size_t>(y) * width_ + x]; }
    const T& operator()(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }

    // Row y as an array of Width() cells.
    T* ScanLine(int y) { return cells_.data() + static_cast<size_t>(y) * width_; }
    const T* ScanLine(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }

    // Gives the raster a new size; cells inside both the old and the new
    // extent keep their values, the others are zero. Throws on a negative size.
    // A change of size moves the cells: row pointers taken before, and images
    // wrapped around them, must be taken again.
    void Resize(int width, int height);
    // Gives the raster a new size whose cells are unspecified until written,
    // for a picture every cell of which is about to be drawn; a raster that
    // has the size already keeps its cells. Throws on a negative size.
    void Reshape(int width, int height);
    // Writes value into every cell of r that lies inside the raster.
    void Fill(const TRect& r, T value);
    // Frees the cells; the raster is 0 x 0 afterwards.
    void Release();
    // Exchanges cells and size with other, without copying.
    void Swap(Raster& other) noexcept {
        cells_.swap(other.cells_);
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
    }

private:
    using Cells = std::vector<T, CellAllocator<T>>;
    Cells cells_;
    int width_ = 0;
    int height_ = 0;
};

// The scene bitmap: pixel words 0x00RRGGBB, rows top to bottom, each row
// exactly Width() words with no padding. This is the memory layout of a 32-bit
// RGB image of the window toolkit, which can therefore show it in place.
class Bitmap32 : public Raster<uint32_t> {
public:
    // The colour the picture's canvas fills with, in brush order 0x00BBGGRR.
    uint32_t brushColor = 0xFFFFFF;
};

// Inverse depth per pixel (0 = nothing drawn, larger is nearer), or the
// shadow map's distance from the light plane per light-map cell (+infinity
// where no triangle covers the cell).
using DataBuffer = Raster<float>;
// Per pixel: bits 0-14 index a gamut (0 is the background), bit 15 selects
// the second gamut.
using wordMap = Raster<uint16_t>;

constexpr int panelSide = 496;
constexpr uint16_t sideBit = 0x8000;

extern Bitmap32 sceneBitmap;
extern wordMap colorIndexMap;
extern DataBuffer zBuffer;
extern DataBuffer fBuffer;  // the Veronese drawer's shadow map
// The extent that a palette repaint covers: the curvature panel.
constexpr TRect drawRect{0, 0, panelSide, panelSide};

// Module start-up: a white-brushed panelSide x panelSide bitmap and buffers
// of the same size. Buffers already of that size keep their contents. Runs
// once automatically before main(); calling it again restores that state.
void CreateRenderBuffers();
// Gives zBuffer, fBuffer and colorIndexMap n x n cells, keeping the values of
// cells that remain and zeroing new ones. The bitmap is sized by its users.
void ResizeRenderBuffers(int n);
// Module shutdown: releases the bitmap and the three buffers.
void FreeRenderBuffers();

// Repaints sceneBitmap over drawRect from colorIndexMap through the current
// gamuts, without rendering again, and sets the bitmap's brush to the
// background colour. Cells outside the current bitmap or map are skipped.
void PaintColorIndexMap();
// Writes pixel into rows and columns 0..n-1 of bm (clipped to bm).
void FillBitmapSquare(Bitmap32& bm, int n, uint32_t pixel);
