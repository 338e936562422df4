#pragma once
// The Veronese drawer given a form directly, for tests and benchmarks that
// start after the point pipeline: the cameras fitted to the form's Veronese
// and its surface drawn on a mesh, without the map's retries at degenerate
// normals. Tests and benchmarks only, on the calling thread.
#include "geometry/FMapR3R6.h"
#include "render/FDrawParamSurf.h"

namespace testmaps {

// Fits the cameras to the Veronese of ff and has the drawer draw it, side x
// side, on a mesh of grid.
inline void ReceiveVeroneseOf(TDrawParamSurf& drawer, const SecondFundamentalForm& ff, int side, int grid) {
    Vector3 lo, hi;
    ComputeCube(ff, SinCosTable(20), lo, hi);
    drawer.InitializeCameras(side);
    drawer.ReceiveBasicData(lo, hi, ff.meanCurv, grid, side);
    const SinCosTable mesh(grid);
    const Extended squaredSize = SquaredSizeOfVeronese(ff);
    drawer.ComputeSurface([&](pointDataGrid& g) {
        for (int i = 0; i <= grid; ++i)
            for (int j = 0; j <= grid; ++j) {
                const VeroneseAngles a = VeroneseAngles::FromTable(mesh, i, j);
                g[i][j].pos = VeronesePoint(ff, a);
                g[i][j].nor = VeroneseNormal(ff, a, squaredSize);
            }
    });
}

}  // namespace testmaps
