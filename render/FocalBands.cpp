#include "render/FocalBands.h"

#include <algorithm>
#include <barrier>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint16_t indexBits = 0x7FFF;
// Samples closer than this are one colour.
constexpr int uniformSpread = 20;
constexpr int firstLitIndex = 1, lastLitIndex = 510;

void Put(const Gamuts& gamuts, int x, int y, uint16_t light, float inv, FocalCanvas& canvas) {
    canvas.bitmap(x, y) = gamuts[(light & sideBit) ? 1 : 0][light & (palette::gamutSize - 1)];
    canvas.depth(x, y) = inv;
    canvas.indices(x, y) = light;
}

// The block grid of a picture and the ray cast through each block's centre.
class BlockGrid {
public:
    BlockGrid(int g, int width, int rows)
        : g(g),
          width(width),
          rows(rows),
          across((width + g - 1) / g),
          down((rows + g - 1) / g),
          light_(static_cast<size_t>(across) * down),
          inv_(light_.size()) {}

    const int g, width, rows;
    const int across, down;  // blocks per row and per column

    uint16_t Light(int bx, int by) const { return light_[Cell(bx, by)]; }
    float Inv(int bx, int by) const { return inv_[Cell(bx, by)]; }

    void Sample(const FocalRayCaster& caster, int by) {
        const double centre = (g - 1) / 2.0;
        const FocalRayCaster::Row row = caster.PrepareRow(by * g + centre);
        for (int bx = 0; bx < across; ++bx)
            caster.ReflectedLight(row, bx * g + centre, light_[Cell(bx, by)], inv_[Cell(bx, by)]);
    }

private:
    size_t Cell(int bx, int by) const { return static_cast<size_t>(by) * across + bx; }
    std::vector<uint16_t> light_;
    std::vector<float> inv_;
};

struct Block {
    int bx, by;
    int x0, y0, x1, y1;  // its pixels, inclusive
};

// Every pixel of the block gets its own ray.
void ComputeBlock(const FocalRayCaster& caster, const Gamuts& gamuts, const Block& b, FocalCanvas& canvas) {
    for (int y = b.y0; y <= b.y1; ++y) {
        const FocalRayCaster::Row row = caster.PrepareRow(y);
        for (int x = b.x0; x <= b.x1; ++x) {
            uint16_t light = 0;
            float inv = 0;
            caster.ReflectedLight(row, x, light, inv);
            Put(gamuts, x, y, light, inv, canvas);
        }
    }
}

void FillBlockFlat(const Gamuts& gamuts, const Block& b, uint16_t s, float z, FocalCanvas& canvas) {
    for (int y = b.y0; y <= b.y1; ++y) {
        for (int x = b.x0; x <= b.x1; ++x) Put(gamuts, x, y, s, z, canvas);
    }
}

// Quadratic through the sample and its four neighbours: at the block's
// centre the sample, at the neighbours' centres (u or v = +-1) theirs. The
// index keeps the sample's side and stays within the lit part of the gamut.
void InterpolateBlock(const Gamuts& gamuts, const BlockGrid& grid, const Block& b, FocalCanvas& canvas) {
    const auto index = [&](int bx, int by) { return static_cast<double>(grid.Light(bx, by) & indexBits); };
    const uint16_t s = grid.Light(b.bx, b.by);
    const uint16_t side = s & sideBit;
    const double S = index(b.bx, b.by), Lf = index(b.bx - 1, b.by), R = index(b.bx + 1, b.by);
    const double A = index(b.bx, b.by - 1), B = index(b.bx, b.by + 1);
    const double z0 = grid.Inv(b.bx, b.by), zL = grid.Inv(b.bx - 1, b.by), zR = grid.Inv(b.bx + 1, b.by);
    const double zA = grid.Inv(b.bx, b.by - 1), zB = grid.Inv(b.bx, b.by + 1);
    const double c = (grid.g - 1) / 2.0;
    for (int x = b.x0; x <= b.x1; ++x) {
        const double u = (x - b.x0 - c) / grid.g;
        const double column = S + u * (R - Lf) / 2 + u * u * ((R + Lf) / 2 - S);
        const double zColumn = z0 + u * (zR - zL) / 2 + u * u * ((zR + zL) / 2 - z0);
        for (int y = b.y0; y <= b.y1; ++y) {
            const double v = (y - b.y0 - c) / grid.g;
            const double value = column + v * (B - A) / 2 + v * v * ((B + A) / 2 - S);
            const double i = std::clamp(std::nearbyint(value), double(firstLitIndex), double(lastLitIndex));
            const float z = static_cast<float>(zColumn + v * (zB - zA) / 2 + v * v * ((zB + zA) / 2 - z0));
            Put(gamuts, x, y, static_cast<uint16_t>(side | static_cast<uint16_t>(i)), z, canvas);
        }
    }
}

// Uniform: background with background neighbours, or lit with lit
// neighbours of the same side within uniformSpread steps.
bool Uniform(const BlockGrid& grid, const Block& b, bool hasL, bool hasR, bool hasA, bool hasB) {
    const int s = grid.Light(b.bx, b.by);
    const auto matches = [&](int bx, int by) {
        const int n = grid.Light(bx, by);
        return s == 0 ? n == 0 : n != 0 && std::abs(s - n) <= uniformSpread;
    };
    return (!hasL || matches(b.bx - 1, b.by)) && (!hasR || matches(b.bx + 1, b.by)) &&
           (!hasA || matches(b.bx, b.by - 1)) && (!hasB || matches(b.bx, b.by + 1));
}

void DrawBlock(const FocalRayCaster& caster, const Gamuts& gamuts, const BlockGrid& grid, const Block& b,
               FocalCanvas& canvas) {
    const bool hasL = b.bx > 0, hasR = b.bx<grid.across - 1, hasA = b.by> 0, hasB = b.by < grid.down - 1;
    // A corner has no neighbour on one side in each direction: too little
    // to judge it by, so it is always cast.
    const bool corner = (!hasL || !hasR) && (!hasA || !hasB);
    if (corner || !Uniform(grid, b, hasL, hasR, hasA, hasB)) {
        ComputeBlock(caster, gamuts, b, canvas);
        return;
    }
    const uint16_t s = grid.Light(b.bx, b.by);
    if (s != 0 && hasL && hasR && hasA && hasB) InterpolateBlock(gamuts, grid, b, canvas);
    else FillBlockFlat(gamuts, b, s, grid.Inv(b.bx, b.by), canvas);
}

// Rows (pixel rows or block rows) are claimed two at a time. Every row is
// drawn by one band the same way whichever it is, so the picture does not
// depend on the band count.
constexpr int rowsPerClaim = 2;

// Runs job on `bands` bands, or on the calling thread alone where the
// workers are refused; job(band, bands).
template <typename Job>
void RunBands(BandWorkers& workers, int bands, Job&& job) {
    if (!workers.Run(bands, [&](int32_t band) { job(band, bands); })) job(0, 1);
}

}  // namespace

// side x side cells: value outside the top-left width x rows, which the
// drawing writes.
template <typename T>
void Cleared(Raster<T>& raster, int side, T value, int width, int rows) {
    raster.Reshape(side, side);
    raster.Fill({width, 0, side, rows}, value);
    raster.Fill({0, rows, side, side}, value);
}

void FocalCanvas::Prepare(int side, uint32_t background, int drawnWidth, int drawnRows) {
    const int width = std::clamp(drawnWidth, 0, side), rows = std::clamp(drawnRows, 0, side);
    Cleared(bitmap, side, background, width, rows);
    Cleared(depth, side, 0.0f, width, rows);
    Cleared(indices, side, uint16_t{0}, width, rows);
}

int UsableGrain(int grain, int width, int rows) {
    constexpr int minBlocksAcross = 8;
    const int largest = std::max(1, std::min(width, rows) / minBlocksAcross);
    return std::clamp(grain, 1, largest);
}

void DrawRowsFull(const FocalRayCaster& caster, const Gamuts& gamuts, int width, int first, int last,
                  const std::atomic<bool>& stop, FocalCanvas& canvas) {
    for (int y = first; y <= last; ++y) {
        if (stop.load(std::memory_order_relaxed)) return;
        const FocalRayCaster::Row row = caster.PrepareRow(y);
        for (int x = 0; x < width; ++x) {
            uint16_t light = 0;
            float inv = 0;
            caster.ReflectedLight(row, x, light, inv);
            Put(gamuts, x, y, light, inv, canvas);
        }
    }
}

bool DrawFocalPicture(const FocalDrawing& drawing, BandWorkers& workers, int bands, const std::atomic<bool>& stop,
                      FocalCanvas& canvas) {
    const FocalRayCaster caster(drawing.scene);
    const int g = UsableGrain(drawing.grain, drawing.width, drawing.rows);
    // An exception ends the band's drawing, not the program; the others go on.
    FirstFailure failure;
    const auto guarded = [&](auto&& work) { failure.Guard(work); };
    if (g == 1) {
        RowDealer rows(drawing.rows, rowsPerClaim);
        RunBands(workers, std::clamp(bands, 1, std::max(1, drawing.rows)), [&](int, int) {
            guarded([&] {
                rows.Deal([&](int first, int last) {
                    DrawRowsFull(caster, drawing.gamuts, drawing.width, first, last, stop, canvas);
                });
            });
        });
    } else {
        BlockGrid grid(g, drawing.width, drawing.rows);
        const int count = std::clamp(bands, 1, grid.down);
        std::barrier samplesCast(count);
        RowDealer sampleRows(grid.down, rowsPerClaim), blockRows(grid.down, rowsPerClaim);
        RunBands(workers, count, [&](int, int used) {
            guarded([&] {
                sampleRows.Deal([&](int first, int last) {
                    for (int by = first; by <= last && !stop.load(std::memory_order_relaxed); ++by)
                        grid.Sample(caster, by);
                });
            });
            // Refused workers leave one band, which waits for nobody.
            if (used > 1) samplesCast.arrive_and_wait();
            guarded([&] {
                blockRows.Deal([&](int first, int last) {
                    for (int by = first; by <= last && !stop.load(std::memory_order_relaxed); ++by) {
                        for (int bx = 0; bx < grid.across; ++bx) {
                            const Block b{bx,
                                          by,
                                          bx * g,
                                          by * g,
                                          std::min(bx * g + g, drawing.width) - 1,
                                          std::min(by * g + g, drawing.rows) - 1};
                            DrawBlock(caster, drawing.gamuts, grid, b, canvas);
                        }
                    }
                });
            });
        });
    }
    return !stop.load() && !failure.Happened();
}
