#pragma once
// The focal-locus renderer: the surface of the normal space where
// det(A(x) - I) = 0, A(x) the second fundamental form in the normal
// direction x, shown inside an axis-parallel cube through the shared
// perspective camera and lit by a point lamp, ray-cast on one thread per
// processor (FocalRenderQueue) into buffers of each request's own.
//
// Every method runs on the main thread. A request (ComputeAndDraw, a drag
// step, a print) snapshots the form, the cube, the camera, the lamp and the
// gamuts into a job; camera changes made afterwards never reach it. The
// latest request wins: a full request stops the running job, a drag step
// waits behind it. When a job's bands have returned, its completion is
// posted to the main thread through Callbacks::post; there a finished
// screen job that nobody stopped is published: its buffers are swapped into
// sceneBitmap, zBuffer and colorIndexMap, recoloured if the gamuts changed
// meanwhile, the mean curvature segment is drawn with the job's camera, and
// Callbacks::shown is called. A full request or a cancel makes the pictures
// asked for before it obsolete: a job of theirs that completes afterwards,
// finished or not, shows nothing. A finished print job goes to
// Callbacks::printed instead and leaves the screen alone. While the
// renderer lives, every print request ends in exactly one call of printed
// or printDropped: a later request or a cancel stops it (and tells at once),
// or it fails while it is drawn (and its completion tells). `busy` is set from a request until its
// completion is taken or it is cancelled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "geometry/VectorsAndUtil.h"
#include "platform/Rect.h"
#include "platform/ShiftState.h"
#include "render/FocalBands.h"
#include "render/FocalRayCaster.h"
#include "render/RenderBuffers.h"
#include "render/ViewCamera.h"

struct FocalJob;
class FocalRenderQueue;

// Processors to draw on: the count the domain picture uses, at least 1.
int GetCPUCount();

class TRenderImplicitSurfaceWithThreads : public ViewCamera {
public:
    struct Callbacks {
        // Runs a call on the main thread later; called from the render thread.
        std::function<void(std::function<void()>)> post;
        // A screen picture was published.
        std::function<void()> shown;
        // A print picture is ready.
        std::function<void(const Bitmap32&)> printed;
        // A print request ends without its picture: stopped by a later
        // request or a cancel, from within that call (failed false), or
        // failed while it was drawn, from its completion (failed true).
        std::function<void(bool failed)> printDropped;
    };

    // The standard camera; buffers of hor x vert are the picture's size
    // until the first request says otherwise.
    TRenderImplicitSurfaceWithThreads(int32_t hor, int32_t vert, int32_t threads = GetCPUCount());
    // Stops the running job and waits for its bands.
    ~TRenderImplicitSurfaceWithThreads();
    TRenderImplicitSurfaceWithThreads(const TRenderImplicitSurfaceWithThreads&) = delete;
    TRenderImplicitSurfaceWithThreads& operator=(const TRenderImplicitSurfaceWithThreads&) = delete;

    void SetCallbacks(Callbacks callbacks);
    // The form and the mean curvature vector drawn from now on.
    void ReceiveForm(const matrix333& form, const Vector3& meanCurvature);

    // The cube [-5, 5]^3, the eye at (15, 0, 0) looking along -x with +y
    // right and +z down, the lamp, and a fit to rc.
    void InitializeCubeViewpointAndFocus();
    // A full-resolution picture of hor x vert in a square of the larger
    // side; with ComputeVPFoc the projection is fitted and the lamp placed
    // first. Empty, or the message of the failure.
    std::string ComputeAndDraw(int32_t hor, int32_t vert, bool ComputeVPFoc);
    // A picture of rc in blocks of grain pixels (1: full resolution),
    // stopping the running one.
    std::string DrawSurface(int32_t grain);
    // One drag step: translation with Ctrl, cube zoom with Shift, else a
    // trackball rotation; then a redraw at the current grain behind the
    // running one. Nothing before the first picture.
    std::string MoveSurface(TShiftState shift, Vector2Int prevPt, Vector2Int curPt);
    // The manoeuvre of a drag step alone, without the redraw.
    void MoveViewPoint(Vector2Int prevPt, Vector2Int curPt, TShiftState shift);
    // The screen's view rendered at prRes x prRes for the printer, the
    // camera scaled about the picture origin for the job only. Any request
    // that follows before its picture is handed over stops it, a drag step
    // too.
    std::string PrintRendering(int32_t prRes);
    // Stops the running job and drops the waiting one: neither is shown,
    // and a print among them is dropped.
    void Cancel();
    // Cancel, then wait until no band runs.
    void CancelAndWait();
    // Waits until no job runs or waits; the completions of those that ran
    // may still be on their way to the main thread.
    void WaitIdle();

    // Draws the visible parts of vec1-vec2 over sceneBitmap with this
    // camera, tested against zBuffer.
    void DrawSegment(const Vector3& vec1, const Vector3& vec2, int32_t maxPart, uint32_t pixel) const;

    // What a job drawing area with camera in blocks of blockSide reads.
    FocalDrawing Snapshot(const TRect& area, const ViewCamera& camera, int32_t blockSide) const;

    // Camera and cube steps.
    void FocusFromViewPoint();
    void FitProjectionToCube();
    bool DefinedUnitVector(Vector2Int place, Vector3& theVector) const;
    // Scales the cube and the eye's distance about the cube's centre.
    void ScaleCube(double f);

    Vector3 min3D, max3D, edges3D, halfEdges, center3D;
    double c0Abs = 0;
    double vpCenterDist = 0;
    TRect rc;
    CubeKey vpCubeKey{};
    double span3D = 0;
    bool busy = false;  // read only
    bool drawn = false;  // a picture exists that a drag may redraw
    Vector3 focus;  // the lamp
    int32_t numOfCPU = 1;
    int32_t grain = 1;  // block side of the next drag redraw
    matrix333 bb;
    Vector3 meanCurv;

private:
    enum class Kind { screen, drag, print };
    std::string Request(const TRect& area, const ViewCamera& camera, int32_t blockSide, Kind kind);
    void CompleteJob(const std::shared_ptr<FocalJob>& job);
    void Publish(FocalJob& job);
    // The awaited print request ends without a picture; nothing without one.
    void DropAwaitedPrint(bool failed);

    struct Route;  // how completions reach this object
    std::shared_ptr<Route> route_;
    Callbacks callbacks_;
    std::unique_ptr<FocalRenderQueue> queue_;
    uint64_t generation_ = 0;  // of the latest request
    // The latest request, until its completion is taken or it is
    // cancelled; 0 when none. Earlier jobs have been dropped or run before
    // it, so `busy` is just whether this is set.
    uint64_t awaited_ = 0;
    // The first request whose screen picture may still be shown: the latest
    // full request, or the one after the latest cancel. A drag step keeps
    // the pictures before it worth showing.
    uint64_t showableFrom_ = 0;
    // The print request whose end has not been told yet; 0 when none.
    uint64_t awaitedPrint_ = 0;
};

// The one focal-locus renderer of the program, 496 x 496.
extern TRenderImplicitSurfaceWithThreads implicitRenderer;
