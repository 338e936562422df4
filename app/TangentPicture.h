#pragma once
// Where the tangent space window draws a point of the unit tangent sphere and
// how a right-drag turns its view: plain data and arithmetic, no toolkit, so
// that the projections and the rotation can be checked on their own. The
// window keeps one TangentPicture and calls it from the main thread.
//
// Points of the sphere come in stereographic coordinates p = (u, v): the
// sphere point (2u, 2v, 1 - u^2 - v^2) / (1 + u^2 + v^2). The sphere view
// shows the sphere of radius sphRadius centred at (ctr, ctr), with the view
// frame vh to the right, vv downwards and vn towards the viewer; the
// projective view shows the unit disk of p filling the square of side
// drawWidth at (offs, offs), v upwards.
#include "geometry/VectorsAndUtil.h"

// A pixel coordinate rounded half to even; values that are not finite or lie
// far off the picture are held at a distant edge instead of overflowing.
int PixelCoordinate(double x);

struct TangentPicture {
    // The picture of side W: the sphere or disk fills W * 12 / 13 of it.
    explicit TangentPicture(int W);

    // The sphere point of p and its antipode on the screen; back tells
    // whether the first lies on the half turned away from the viewer.
    PtSegment StProjection(const Vector2& p, bool& back) const;
    // The point p on the projective disk.
    Vector2Int FromParamsToBm(const Vector2& x) const;

    // The unit vector of the sphere point under the screen point P: the
    // screen disk of radius sphRadius is lifted onto the half turned away
    // from the viewer. False when that point has no direction.
    bool LiftToSphere(Vector2Int P, Vector3& e) const;
    // Lifts p1 into e1 and then p2 into e2; false at the first failure.
    bool DefinedRotVectors(Vector2Int p1, Vector2Int p2, Vector3& e1, Vector3& e2) const;
    // Turns the view frame by the rotation about l x c that carries l, the
    // lift of lastPt, to c, the lift of curPt; unchanged when a lift fails or
    // the lifts are antipodal.
    void ComputeNewViewBasis(Vector2Int lastPt, Vector2Int curPt);

    int drawWidth;  // side of the sphere's or disk's square
    int offs;  // its offset from the picture's corner
    double ctr;  // pixel coordinate of the centre on both axes
    double sphRadius;  // radius of the sphere picture
    Vector3 vh{1.0, 0.0, 0.0};  // shown to the right
    Vector3 vv{0.0, 1.0, 0.0};  // shown downwards
    Vector3 vn{0.0, 0.0, -1.0};  // towards the viewer
};
