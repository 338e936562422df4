#pragma once
// The perspective pinhole camera of both renderers and its mouse
// manoeuvres: the projection of a point to (picture X, picture Y, inverse
// depth), the ray of a pixel, the trackball lift of a pixel onto a sphere
// around the looked-at centre, the rotation that carries one lifted point
// onto another, the picture translation and the print magnification.
//
// A plain value: renderers hold one (and copy it into the jobs that draw
// with it). Picture X grows to the right and Y downward; pixel (i, j) is
// sampled at exactly (i, j). Arithmetic is carried in extended precision
// and rounded to double where a field or result is written.
#include "geometry/VectorsAndUtil.h"

struct ViewCamera {
    // c0: pixels per unit of lateral offset at unit depth; c1, c2, c3: the
    // eye in the view frame; (cx, cy): the picture position of the view axis.
    double c0 = 0, c1 = 0, c2 = 0, c3 = 0, cx = 0, cy = 0;
    // vH to the right of the picture, vV downward, vN the viewing direction.
    Vector3 vH, vV, vN;
    Vector3 viewPoint;  // the eye

    // (picture X, picture Y, inverse depth).
    Vector3 ProjectToPaneRealAndInv(const Vector3& x) const;
    // Direction from the eye through a pixel, c0 along vN.
    Vector3 FindRay(Vector2Int pix) const;
    // Trackball: the unit vector, from the sphere's centre, of the point of
    // the sphere of the given radius around the point at depth centreDistance
    // on the view axis that the pixel's ray points at, by stereographic
    // projection from its back pole. False when no direction exists.
    bool LiftToTrackball(Vector2Int place, double centreDistance, Extended radius, Vector3& theVector) const;
    // One step of a trackball drag from prevPt to curPt: the frame turns so
    // that the surface follows the mouse, and the eye is placed again at
    // centreDistance before centre. False, with nothing changed, when a
    // position does not lift or the two lifts are opposite.
    bool TrackballRotate(Vector2Int prevPt, Vector2Int curPt, const Vector3& centre, double centreDistance,
                         Extended radius);
    // The eye at centreDistance before centre along vN, and c1, c2, c3 for it.
    void PlaceEyeBefore(const Vector3& centre, double centreDistance);
    // Moves the picture by the mouse's displacement.
    void Translate(Vector2Int prevPt, Vector2Int curPt);
    // Print magnification about the picture origin: c0, cx and cy times sc.
    void ScaleCoefficients(double sc);
};
