#include "render/FRenderImplicitSurfaceWithThreads.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include "render/ColorModel.h"
#include "render/DomainPicture.h"
#include "render/FocalRenderQueue.h"
#include "render/SegmentOverlay.h"

using E3 = ExtendedVector3;

namespace {

constexpr uint32_t segmentColour = 0x00FF00;
constexpr int32_t segmentPiece = 5;
constexpr int32_t largestSide = 16384;
// The cube zoom of one mouse step, and the cube's half edge, stay within
// these bounds: a long step down would otherwise turn the cube inside out.
constexpr double smallestZoomStep = 0.5, largestZoomStep = 2;
constexpr double smallestHalfEdge = 1e-9, largestHalfEdge = 1e9;
// A drag is redrawn in blocks whose side follows the last picture's time:
// about 50 ms of drawing per block pixel.
constexpr double millisecondsPerGrain = 50;

// The picture window of the overlay: one pixel short of the right and
// bottom edges, so that the depth test's neighbours lie in the buffers.
TRect OverlayWindow(const TRect& area) { return {0, 0, area.Right - 1, area.Bottom - 1}; }

void DrawOverlay(const ViewCamera& camera, const TRect& area, const Vector3& vec1, const Vector3& vec2, int32_t maxPart,
                 uint32_t pixel) {
    ::DrawSegment([&camera](const Vector3& x) { return camera.ProjectToPaneRealAndInv(x); }, OverlayWindow(area), vec1,
                  vec2, maxPart, pixel, focalOverlayRules);
}

}  // namespace

int GetCPUCount() { return std::clamp(DomainPicture::DefaultThreadCount(), 1, 64); }

TRenderImplicitSurfaceWithThreads implicitRenderer(panelSide, panelSide);

// What a completion needs to find its renderer: the post route, read on the
// render thread, and the renderer itself, cleared (on the main thread) when
// it goes, so that a completion still queued then finds nobody.
struct TRenderImplicitSurfaceWithThreads::Route {
    std::mutex mutex;
    std::function<void(std::function<void()>)> post;
    TRenderImplicitSurfaceWithThreads* owner = nullptr;
};

TRenderImplicitSurfaceWithThreads::TRenderImplicitSurfaceWithThreads(int32_t hor, int32_t vert, int32_t threads)
    : route_(std::make_shared<Route>()) {
    route_->owner = this;
    rc = {0, 0, hor, vert};
    numOfCPU = std::max(1, threads);
    queue_ = std::make_unique<FocalRenderQueue>(numOfCPU, [route = route_](std::shared_ptr<FocalJob> job) {
        const std::lock_guard<std::mutex> lock(route->mutex);
        if (!route->post) return;
        route->post([route, job] {
            if (route->owner) route->owner->CompleteJob(job);
        });
    });
    InitializeCubeViewpointAndFocus();
}

TRenderImplicitSurfaceWithThreads::~TRenderImplicitSurfaceWithThreads() {
    route_->owner = nullptr;
    queue_.reset();
}

void TRenderImplicitSurfaceWithThreads::SetCallbacks(Callbacks callbacks) {
    {
        const std::lock_guard<std::mutex> lock(route_->mutex);
        route_->post = callbacks.post;
    }
    callbacks_ = std::move(callbacks);
}

void TRenderImplicitSurfaceWithThreads::ReceiveForm(const matrix333& form, const Vector3& meanCurvature) {
    bb = form;
    meanCurv = meanCurvature;
}

void TRenderImplicitSurfaceWithThreads::InitializeCubeViewpointAndFocus() {
    for (int i = 1; i <= 3; ++i) {
        min3D[i] = -5;
        max3D[i] = 5;
        edges3D[i] = 10;
        halfEdges[i] = 5;
        center3D[i] = 0;
    }
    span3D = Norm3(edges3D);
    vpCenterDist = 15;
    vN = Vector3(-1, 0, 0);
    vH = Vector3(0, 1, 0);
    vV = Vector3(0, 0, 1);
    viewPoint = Vector3(15, 0, 0);
    FocusFromViewPoint();
    FitProjectionToCube();
}

void TRenderImplicitSurfaceWithThreads::FocusFromViewPoint() {
    focus = (E3(viewPoint) - (0.3L * vpCenterDist) * (E3(vH) + E3(vV))).Rounded();
}

// The view axis at the rectangle's centre, the zoom that makes the cube's
// larger projected extent fill 95 % of the rectangle's side.
void TRenderImplicitSurfaceWithThreads::FitProjectionToCube() {
    c0 = 1;
    c1 = Dot3(viewPoint, vH);
    c2 = Dot3(viewPoint, vV);
    c3 = Dot3(viewPoint, vN);
    cx = rc.Left + rc.Right / 2;
    cy = rc.Top + rc.Bottom / 2;
    float maxX = -2147483648.0f, maxY = -2147483648.0f, minX = 2147483648.0f, minY = 2147483648.0f;
    for (int i = 0; i <= 1; ++i) {
        for (int j = 0; j <= 1; ++j) {
            for (int k = 0; k <= 1; ++k) {
                const Vector3 corner =
                    (E3(min3D) + E3(Vector3(i * edges3D[1], j * edges3D[2], k * edges3D[3]))).Rounded();
                const Vector3 p = ProjectToPaneRealAndInv(corner);
                maxX = std::max(maxX, static_cast<float>(p[1]));
                minX = std::min(minX, static_cast<float>(p[1]));
                maxY = std::max(maxY, static_cast<float>(p[2]));
                minY = std::min(minY, static_cast<float>(p[2]));
            }
        }
    }
    const Extended rX = rc.Right / (static_cast<Extended>(maxX) - minX);
    const Extended rY = rc.Bottom / (static_cast<Extended>(maxY) - minY);
    c0 = static_cast<double>(0.95L * (rY > rX ? rX : rY));
    c0Abs = std::fabs(c0);
}

bool TRenderImplicitSurfaceWithThreads::DefinedUnitVector(Vector2Int place, Vector3& theVector) const {
    return LiftToTrackball(place, vpCenterDist, 0.3L * span3D / 2, theVector);
}

void TRenderImplicitSurfaceWithThreads::ScaleCube(double f) {
    double smallest = halfEdges[1], largest = halfEdges[1];
    for (int i = 2; i <= 3; ++i) {
        smallest = std::min(smallest, halfEdges[i]);
        largest = std::max(largest, halfEdges[i]);
    }
    if (smallest > 0) f = std::max(f, smallestHalfEdge / smallest);
    if (largest > 0) f = std::min(f, largestHalfEdge / largest);
    if (!(f > 0)) return;
    for (int i = 1; i <= 3; ++i) {
        halfEdges[i] = static_cast<double>(static_cast<Extended>(f) * halfEdges[i]);
        edges3D[i] = static_cast<double>(2.0L * halfEdges[i]);
        max3D[i] = static_cast<double>(static_cast<Extended>(center3D[i]) + halfEdges[i]);
        min3D[i] = static_cast<double>(static_cast<Extended>(center3D[i]) - halfEdges[i]);
        viewPoint[i] = static_cast<double>((static_cast<Extended>(viewPoint[i]) - center3D[i]) * f + center3D[i]);
    }
    vpCenterDist = static_cast<double>(static_cast<Extended>(f) * vpCenterDist);
    span3D = static_cast<double>(static_cast<Extended>(f) * span3D);
    c3 = Dot3(viewPoint, vN);
}

std::string TRenderImplicitSurfaceWithThreads::ComputeAndDraw(int32_t hor, int32_t vert, bool ComputeVPFoc) {
    const int32_t side = std::max(hor, vert);
    if (!(hor >= 1 && vert >= 1 && side <= largestSide)) return "Invalid picture size";
    rc = {0, 0, side, vert};
    drawn = false;
    try {
        if (ComputeVPFoc) {
            FitProjectionToCube();
            FocusFromViewPoint();
        }
        return Request(rc, *this, 1, Kind::screen);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string TRenderImplicitSurfaceWithThreads::DrawSurface(int32_t blockSide) {
    try {
        return Request(rc, *this, blockSide, Kind::screen);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string TRenderImplicitSurfaceWithThreads::MoveSurface(TShiftState shift, Vector2Int prevPt, Vector2Int curPt) {
    if (!drawn) return {};
    try {
        MoveViewPoint(prevPt, curPt, shift);
        return Request(rc, *this, grain, Kind::drag);
    } catch (const std::exception& e) {
        return e.what();
    }
}

void TRenderImplicitSurfaceWithThreads::MoveViewPoint(Vector2Int prevPt, Vector2Int curPt, TShiftState shift) {
    if (shift.ctrl) {
        Translate(prevPt, curPt);
    } else if (shift.shift) {
        // Up enlarges the cube and the eye's distance together: the cube
        // keeps its size on screen and the surface looks smaller.
        const double f = (prevPt.y - curPt.y) / 500.0 + 1;
        ScaleCube(std::clamp(f, smallestZoomStep, largestZoomStep));
    } else if (TrackballRotate(prevPt, curPt, center3D, vpCenterDist, 0.3L * span3D / 2)) {
        vpCenterDist = Distance3(center3D, viewPoint);
        FocusFromViewPoint();
    }
}

std::string TRenderImplicitSurfaceWithThreads::PrintRendering(int32_t prRes) {
    if (!(prRes >= 1 && prRes <= largestSide)) return "Invalid picture size";
    ViewCamera printCamera = *this;
    printCamera.ScaleCoefficients(static_cast<double>(prRes) / panelSide);
    try {
        return Request({0, 0, prRes, prRes}, printCamera, 1, Kind::print);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string TRenderImplicitSurfaceWithThreads::Request(const TRect& area, const ViewCamera& camera, int32_t blockSide,
                                                       Kind kind) {
    {
        const std::lock_guard<std::mutex> lock(route_->mutex);
        if (!route_->post) return "The renderer has no way to hand over its pictures";
    }
    vpCubeKey = ComputeCubeKey(viewPoint, min3D, max3D);
    auto job = std::make_shared<FocalJob>();
    job->drawing = Snapshot(area, camera, blockSide);
    job->camera = camera;
    job->segmentEnd = (-E3(meanCurv)).Rounded();
    job->side = std::max(area.Right, area.Bottom);
    job->print = kind == Kind::print;
    job->generation = ++generation_;
    // A drag step waits behind the running picture, which stays worth
    // showing; any other request makes it obsolete. A print is stopped by
    // any request: one waiting would be replaced without a word.
    queue_->Submit(job, kind != Kind::drag || awaitedPrint_ != 0);
    awaited_ = job->generation;
    if (kind == Kind::screen) showableFrom_ = job->generation;
    busy = true;
    if (kind != Kind::print) drawn = true;
    DropAwaitedPrint(false);
    if (kind == Kind::print) awaitedPrint_ = job->generation;
    return {};
}

FocalDrawing TRenderImplicitSurfaceWithThreads::Snapshot(const TRect& area, const ViewCamera& camera,
                                                         int32_t blockSide) const {
    FocalDrawing d;
    FocalScene& scene = d.scene;
    scene.bb = bb;
    scene.minCorner = min3D;
    scene.maxCorner = max3D;
    scene.c0 = camera.c0;
    scene.c3 = camera.c3;
    scene.cx = camera.cx;
    scene.cy = camera.cy;
    scene.vH = camera.vH;
    scene.vV = camera.vV;
    scene.vN = camera.vN;
    scene.vwPt = camera.viewPoint;
    scene.focus = focus;
    d.gamuts = palette::gamma;
    d.width = area.Right;
    d.rows = area.Bottom;
    d.grain = std::max(1, blockSide);
    return d;
}

void TRenderImplicitSurfaceWithThreads::Cancel() {
    queue_->Cancel();
    awaited_ = 0;
    // A job may have finished with its completion still on its way, out of
    // reach of the stop: its picture no longer belongs to what is shown.
    showableFrom_ = generation_ + 1;
    busy = false;
    DropAwaitedPrint(false);
}

void TRenderImplicitSurfaceWithThreads::DropAwaitedPrint(bool failed) {
    if (awaitedPrint_ == 0) return;
    awaitedPrint_ = 0;
    if (callbacks_.printDropped) callbacks_.printDropped(failed);
}

void TRenderImplicitSurfaceWithThreads::CancelAndWait() {
    Cancel();
    WaitIdle();
}

void TRenderImplicitSurfaceWithThreads::WaitIdle() { queue_->WaitIdle(); }

void TRenderImplicitSurfaceWithThreads::CompleteJob(const std::shared_ptr<FocalJob>& job) {
    if (job->generation == awaited_) {
        awaited_ = 0;
        busy = false;
    }
    if (job->print) {
        // A print that was stopped has been told of already.
        if (job->generation != awaitedPrint_) return;
        if (!job->finished) {
            DropAwaitedPrint(true);
            return;
        }
        awaitedPrint_ = 0;
        if (callbacks_.printed) callbacks_.printed(job->canvas.bitmap);
        return;
    }
    if (job->stop || !job->finished || job->generation < showableFrom_) return;
    const double blocks = std::nearbyint(job->milliseconds / millisecondsPerGrain) + 1;
    grain = UsableGrain(static_cast<int>(std::min(blocks, 1e6)), job->drawing.width, job->drawing.rows);
    Publish(*job);
    if (callbacks_.shown) callbacks_.shown();
}

void TRenderImplicitSurfaceWithThreads::Publish(FocalJob& job) {
    fBuffer.Resize(job.side, job.side);
    sceneBitmap.Swap(job.canvas.bitmap);
    zBuffer.Swap(job.canvas.depth);
    colorIndexMap.Swap(job.canvas.indices);
    sceneBitmap.brushColor = SwapRedBlue(palette::gamma[0][0]);
    // The palette changed while the job ran: its indices hold the picture.
    if (job.drawing.gamuts != palette::gamma) PaintColorIndexMap();
    const TRect area{0, 0, job.drawing.width, job.drawing.rows};
    DrawOverlay(job.camera, area, Vector3(0, 0, 0), job.segmentEnd, segmentPiece, segmentColour);
}

void TRenderImplicitSurfaceWithThreads::DrawSegment(const Vector3& vec1, const Vector3& vec2, int32_t maxPart,
                                                    uint32_t pixel) const {
    DrawOverlay(*this, rc, vec1, vec2, maxPart, pixel);
}
