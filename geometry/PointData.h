#pragma once
// One vertex of the Veronese mesh and the square grid of them. The geometry
// writes the position and the unit normal; the drawer fills the rest.
#include <array>
#include <cstdint>
#include <vector>

#include "geometry/VectorsAndUtil.h"

struct pointData {
    Vector3 pos;  // V - H in the normal frame: the mean curvature vector sits at the origin
    Vector3 nor;  // unit normal; a first component of 2 or more marks a degenerate normal
    Vector3 proj;  // view projection: picture X, picture Y, inverse depth
    Vector3 projF;  // light projection: light-map X, light-map Y, distance from the light plane
    double c3 = 0.0;  // per-vertex scalar of the asymptotic-colour filler; stays 0
    std::array<uint16_t, 2> key{};  // [0] unlit index, [1] index added where the vertex is lit
    bool inside = false;
};

// (gr + 1) x (gr + 1) vertices: first index i, second index j, both 0..gr.
using pointDataGrid = std::vector<std::vector<pointData>>;
