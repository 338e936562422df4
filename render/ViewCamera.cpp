#include "render/ViewCamera.h"

#include <initializer_list>

using E3 = ExtendedVector3;

Vector3 ViewCamera::ProjectToPaneRealAndInv(const Vector3& x) const {
    Vector3 r;
    r[3] = static_cast<double>(1.0L / (static_cast<Extended>(Dot3(vN, x)) - c3));
    const Extended v = r[3];
    r[1] = static_cast<double>((static_cast<Extended>(Dot3(vH, x)) - c1) * c0 * v + cx);
    r[2] = static_cast<double>((static_cast<Extended>(Dot3(vV, x)) - c2) * c0 * v + cy);
    return r;
}

Vector3 ViewCamera::FindRay(Vector2Int pix) const {
    const Extended h = pix.x - static_cast<Extended>(cx);
    const Extended v = pix.y - static_cast<Extended>(cy);
    return (h * E3(vH) + v * E3(vV) + static_cast<Extended>(c0) * E3(vN)).Rounded();
}

bool ViewCamera::LiftToTrackball(Vector2Int place, double centreDistance, Extended radius, Vector3& theVector) const {
    const Extended r = radius;
    const Vector3 d = FindRay(place);
    // Where the ray meets the plane touching the sphere at its front pole.
    const Extended t = (centreDistance - r) / Dot3(d, vN);
    const Vector3 A = (t * E3(d)).Rounded();
    const Vector3 B = ((centreDistance + r) * E3(vN)).Rounded();  // the back pole
    const Vector3 C = (E3(A) - E3(B)).Rounded();
    // The second meeting of the line from the back pole through A with the sphere.
    const Extended s = (-2 * r * Dot3(vN, C)) / Dot3(C, C);
    const Vector3 P = ((1 - s) * E3(B) + s * E3(A)).Rounded();
    theVector = (E3(P) + -static_cast<Extended>(centreDistance) * E3(vN)).Rounded();
    // The lifted point lies on the sphere, at distance r from its centre; a
    // length far below r (or not a number) names no direction, whatever the
    // size of the sphere.
    const double n = Norm3(theVector);
    if (!(n > 1e-12L * r)) return false;
    theVector = (E3(theVector) / n).Rounded();
    return true;
}

bool ViewCamera::TrackballRotate(Vector2Int prevPt, Vector2Int curPt, const Vector3& centre, double centreDistance,
                                 Extended radius) {
    Vector3 p, q;
    if (!LiftToTrackball(prevPt, centreDistance, radius, p) || !LiftToTrackball(curPt, centreDistance, radius, q))
        return false;
    const Vector3 sum = (E3(p) + E3(q)).Rounded();
    const double sumNorm = Norm3(sum);
    // Antipodal trackball points name no rotation plane: skip the step.
    if (!(sumNorm > 1e-12)) return false;
    const Vector3 h = (E3(sum) / sumNorm).Rounded();
    const Extended c = Dot3(q, h);
    // Reflection in the plane orthogonal to q, then in the plane orthogonal
    // to h: the rotation that takes q to p.
    for (Vector3* e : {&vH, &vV, &vN}) {
        const Extended a1 = 2.0L * Dot3(q, *e);
        const Extended b1 = 2.0L * (a1 * c - Dot3(h, *e));
        *e = (E3(*e) + b1 * E3(h) - a1 * E3(q)).Rounded();
    }
    PlaceEyeBefore(centre, centreDistance);
    return true;
}

void ViewCamera::PlaceEyeBefore(const Vector3& centre, double centreDistance) {
    c3 = static_cast<double>(static_cast<Extended>(Dot3(centre, vN)) - centreDistance);
    c1 = Dot3(centre, vH);
    c2 = Dot3(centre, vV);
    viewPoint =
        (static_cast<Extended>(c1) * E3(vH) + static_cast<Extended>(c2) * E3(vV) + static_cast<Extended>(c3) * E3(vN))
            .Rounded();
}

void ViewCamera::Translate(Vector2Int prevPt, Vector2Int curPt) {
    cx = static_cast<double>(static_cast<Extended>(cx) - prevPt.x + curPt.x);
    cy = static_cast<double>(static_cast<Extended>(cy) - prevPt.y + curPt.y);
}

void ViewCamera::ScaleCoefficients(double sc) {
    c0 *= sc;
    cx *= sc;
    cy *= sc;
}
