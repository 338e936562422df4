#pragma once
// The domain panel and the w-meter of the main window, without the window:
// how their pixels map to points of the domain box, and the domain picture,
// the invariant chosen in the map (its backF) over the 224 x 224 pixels of
// the (u, v) rectangle at one w, coloured from the domain palette.
//
// The picture costs 50,176 evaluations of the invariant, each running the six
// compiled coordinates six times, so its rows are shared among threads. The
// compiled code of an evaluator writes its own scratch arrays and must never
// run on two threads at once: the calling thread works with the map it is
// given, every other thread with a map of its own over its own copies of the
// six coordinate evaluators. All run the same code on the same numbers, so
// the picture does not depend on how many threads made it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/FMapR3R6.h"
#include "geometry/VectorsAndUtil.h"
#include "render/BandWorkers.h"

constexpr int domainSide = 224;  // the domain panel is domainSide x domainSide pixels
constexpr int meterWidth = 151;  // the w-meter's columns run from 0 to meterWidth - 1

// The nearest integer, halves to the even neighbour. A value beyond the
// range of screen coordinates is held at +-(INT_MAX / 2); NaN gives 0.
int RoundToPixel(long double x);

// The domain box as the panels see it: column X of the domain panel is
// u = min3D[1] + X * edges3D[1] / 224 and row Y is v = max3D[2] - Y *
// edges3D[2] / 224 (row 0 at the top, the largest v); column X of the
// meter is w = min3D[3] + X * edges3D[3] / 151.
struct DomainCoordinates {
    Vector3 min3D, max3D, edges3D;

    double U(int X) const;
    double V(int Y) const;
    double W(int X) const;
    // The domain panel's pixel of (x[1], x[2]) and the meter's column of w.
    Vector2Int Pixel(const Vector3& x) const;
    int MeterColumn(double w) const;
};

// The domain palette's colour of an invariant value: entry
// Round((arctan(value) / pi + 0.5) * 511), so 0 gives entry 256 and large
// values approach 511. A value that is not finite gives the background.
uint32_t DomainPaletteColour(double value, uint32_t background);

class DomainPicture {
public:
    // threads: how many threads share the rows, the calling one included.
    explicit DomainPicture(int threads = DefaultThreadCount());
    ~DomainPicture();
    DomainPicture(const DomainPicture&) = delete;
    DomainPicture& operator=(const DomainPicture&) = delete;

    static int DefaultThreadCount();

    // Writes rows 0..223 of pixels (pixelsPerRow words apart): pixel (i, j)
    // takes the domain palette's colour of (map.*map.backF) at (U(i), V(j),
    // w), or the first gamut's background where the invariant has no value.
    // map must be one that made its coordinate evaluators; the other threads'
    // copies of them are built again whenever one of them was rebuilt. An
    // exception of a formula at a point stops the picture where it stands
    // and is passed on once every thread has ended.
    void Fill(TMapR3R6& map, const DomainCoordinates& box, double w, uint32_t* pixels, std::ptrdiff_t pixelsPerRow);

private:
    struct Worker;
    void CopyCoordinateEvaluators(const TMapR3R6& map);

    int threads_;
    std::vector<std::unique_ptr<Worker>> workers_;  // one per thread besides the caller's
    BandWorkers bands_;  // thread b runs with workers[b - 1]
};
