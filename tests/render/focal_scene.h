#pragma once
// Scenes of the focal-locus tests: the standard view of the cube and forms
// whose focal sets are known.
#include <random>

#include "render/FocalRayCaster.h"
#include "tests/support/Differences.h"

// The standard view: the cube [-5, 5]^3 seen from (15, 0, 0) along -x,
// screen right +y, screen down +z, the lamp up and left of the eye.
inline FocalScene StandardScene(const matrix333& bb) {
    FocalScene s;
    s.bb = bb;
    s.minCorner = Vector3(-5, -5, -5);
    s.maxCorner = Vector3(5, 5, 5);
    s.vN = Vector3(-1, 0, 0);
    s.vH = Vector3(0, 1, 0);
    s.vV = Vector3(0, 0, 1);
    s.vwPt = Vector3(15, 0, 0);
    s.c3 = -15;
    s.c0 = 471.2;
    s.cx = s.cy = 248;
    s.focus = Vector3(15, -4.5, -4.5);
    return s;
}

// bb(i, j, k) = h_k delta_ij: A(x) = <h, x> I, an umbilic form; its focal
// set is the plane <h, x> = 1.
inline matrix333 Umbilic(const Vector3& h) {
    matrix333 bb;
    for (int i = 1; i <= 3; ++i) {
        for (int k = 1; k <= 3; ++k) bb(i, i, k) = h[k];
    }
    return bb;
}

inline matrix333 RandomForm(uint32_t seed, double size) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-size, size);
    matrix333 bb;
    for (int i = 1; i <= 3; ++i) {
        for (int j = i; j <= 3; ++j) {
            for (int k = 1; k <= 3; ++k) bb(i, j, k) = bb(j, i, k) = u(rng);
        }
    }
    return bb;
}

// det(A(x) - I), straight from the matrix.
inline double FocalFunction(const matrix333& bb, const Vector3& x) {
    matrix33 M = FormAlong(bb, x);
    for (int i = 1; i <= 3; ++i) M(i, i) -= 1;
    return Determinant33(M);
}

// The gradient of det(A(x) - I) at P by central differences.
inline Vector3 FocalGradientByDifferences(const matrix333& bb, const Vector3& P) {
    return testmaps::GradientByDifferences([&](const Vector3& x) { return FocalFunction(bb, x); }, P);
}
