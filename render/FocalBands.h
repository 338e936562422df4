#pragma once
// The drawing of one focal-locus picture into buffers of its own, its rows
// shared among band threads: at full resolution one ray per pixel, or, for
// the redraws of a drag, in square blocks of `grain` pixels, one ray through
// each block's centre and pixel rays only where a block differs from its
// neighbours. Rows (or block rows) are dealt a few at a time to whichever
// band is free, so that the bands share the work however the surface lies
// in the picture. The block grid and the samples are the picture's, not the
// bands': the bands first cast all samples, wait for each other, then draw
// the blocks reading any sample. So a picture is the same for any number of
// bands, and no two bands write the same row.
//
// Runs on whatever thread calls it (and on the band workers it is given);
// the buffers belong to the caller and must not be touched until it returns.
#include <array>
#include <atomic>
#include <cstdint>

#include "render/BandWorkers.h"
#include "render/ColorModel.h"
#include "render/FocalRayCaster.h"
#include "render/RenderBuffers.h"

using Gamuts = std::array<palette::Gamut, 2>;

// The picture, its inverse depths and its colour indices, side x side.
struct FocalCanvas {
    Bitmap32 bitmap;
    DataBuffer depth;
    wordMap indices;
    // Sizes the three buffers to side x side: background pixels, empty
    // depths and indices, except in the top-left drawnWidth x drawnRows,
    // whose cells are left unspecified for a whole picture (one that nobody
    // stopped) to write every one of them.
    void Prepare(int side, uint32_t background, int drawnWidth = 0, int drawnRows = 0);
};

// What a picture is drawn from: a copy of everything the bands read.
struct FocalDrawing {
    FocalScene scene;
    Gamuts gamuts{};
    int width = 0;  // columns 0..width-1 are drawn
    int rows = 0;  // rows 0..rows-1 are drawn
    int grain = 1;  // block side; 1 is full resolution
};

// The largest block side used: blocks of a grid need neighbours to be told
// uniform, so the grid keeps at least eight blocks across each side.
int UsableGrain(int grain, int width, int rows);

// Draws rows first..last at full resolution; looks at stop before each row.
void DrawRowsFull(const FocalRayCaster& caster, const Gamuts& gamuts, int width, int first, int last,
                  const std::atomic<bool>& stop, FocalCanvas& canvas);

// Draws the whole picture into canvas (already prepared) on `bands` bands,
// band 0 on the calling thread; where the workers are refused, on the
// calling thread alone. Bands look at stop before each row (or block row).
// False when it was stopped or a band failed: the picture is then partial.
bool DrawFocalPicture(const FocalDrawing& drawing, BandWorkers& workers, int bands, const std::atomic<bool>& stop,
                      FocalCanvas& canvas);
