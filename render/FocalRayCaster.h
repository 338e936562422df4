#pragma once
// One pixel of the focal locus: the ray of the pixel from the eye, its
// stretch inside the cube, the first point where det(A(x) - I) = 0 on that
// stretch, the surface's normal there, and the lit colour index with its
// side bit and the inverse depth. A(x) = sum_k bb(., ., k) x_k is the
// symmetric matrix of the second fundamental form in the normal direction x,
// so along a ray E + t d the focal function is a cubic in t.
//
// A caster is made from a copy of everything it reads and is never changed
// afterwards: any number of threads may cast rays with one caster at once.
// The cubic's coefficients are polynomials in the pixel's offset from the
// view axis: their matrices are formed once per caster and once per row, so
// that a pixel costs a few multiply-adds before the root solver.
#include <array>
#include <cstdint>

#include "geometry/VectorsAndUtil.h"

// Per axis, where a point lies against the cube's slab: 0 below, 1 above,
// 2 within (bounds included). Index 0 is the first axis.
using CubeKey = std::array<uint8_t, 3>;
CubeKey ComputeCubeKey(const Vector3& x, const Vector3& minCorner, const Vector3& maxCorner);

// A(x): entry (i, j) is sum_k bb(i, j, k) x_k.
matrix33 FormAlong(const matrix333& bb, const Vector3& x);
// The cofactor matrix of a symmetric matrix, in double precision: it is
// formed for every lit pixel.
matrix33 Cofactors(const matrix33& M);

// What a caster reads: the form, the cube, the camera and the lamp.
struct FocalScene {
    matrix333 bb;
    Vector3 minCorner, maxCorner;
    // Pixel (x, y) looks along ((x - cx) / c0) vH + ((y - cy) / c0) vV + vN
    // from the eye vwPt; c3 = <vwPt, vN>.
    double c0 = 1, c3 = 0, cx = 0, cy = 0;
    Vector3 vH, vV, vN;
    Vector3 vwPt;
    Vector3 focus;  // the lamp
};

class FocalRayCaster {
public:
    explicit FocalRayCaster(const FocalScene& scene);

    // What every pixel of one row shares.
    struct Row {
        double b;  // (y - cy) / c0
        Vector3 dRow;  // b vV + vN
        // det(nn + t D) = q0 + q1 t + q2 t^2 + q3 t^3 with D = A(d), each
        // q a polynomial in a = (x - cx) / c0, highest power last.
        std::array<double, 2> q1;
        std::array<double, 3> q2;
        std::array<double, 4> q3;
    };
    Row PrepareRow(double y) const;

    // The ray direction of the pixel; its component along vN is 1, so the
    // ray parameter of a point is its depth.
    Vector3 FindRay(double x, double y) const;
    // The parameter interval of the ray E + t d inside the cube, cut at the
    // eye; false when it is empty.
    bool RayCubeSpan(const Vector3& d, double& tEnter, double& tExit) const;
    // The cubic of pixel x of the row: {q0, q1, q2, q3}.
    std::array<double, 4> CubicAlongRay(const Row& row, double x) const;
    // The unit gradient of the focal function at P; where the gradient is
    // negligible (an umbilic point, where the focal set is a plane of zero
    // gradient) the normal of the surface of zero eigenvalue along the null
    // direction of A(P) - I; the degenerate marker when neither exists.
    Vector3 FocalNormal(const Vector3& P) const;
    // The first surface point of the pixel's ray inside the cube and its
    // unit normal; false when there is none.
    bool FindSurfacePoint(const Row& row, double x, Vector3& P, Vector3& N) const;
    // light := the colour index 1..510, with the side bit where the normal
    // faces away from the eye, and inv := the inverse depth; both 0, and
    // the result false, where the ray meets no surface.
    bool ReflectedLight(const Row& row, double x, uint16_t& light, float& inv) const;
    bool ReflectedLight(double x, double y, uint16_t& light, float& inv) const;

    const FocalScene& Scene() const { return scene_; }
    const CubeKey& EyeKey() const { return key_; }

    matrix33 nn;  // A(eye) - I
    matrix33 nnA;  // its cofactors
    double aa0;  // its determinant

private:
    // a = (x - cx) / c0, the pixel's offset along vH at unit depth.
    double Offset(double x) const;
    std::array<double, 4> CubicAt(const Row& row, double a) const;

    FocalScene scene_;
    CubeKey key_;
    double bbScale_;  // the largest |bb| entry
    Vector3 lowerFromEye_, upperFromEye_;  // the cube's corners less the eye
    // A(vH), A(vV), A(vN) and what of them the rows need.
    matrix33 aH_, aV_, aN_;
    matrix33 cofH_;
    double detH_, hDotNnA_, nnDotCofH_;
};
