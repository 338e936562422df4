// The focal-locus renderer: its cube and camera, its drag manoeuvres, and
// the protocol of its requests: what is shown after any sequence of
// starts, cancels, restarts, camera resets, prints and closes, and that
// `busy` ends clear.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "render/BandWorkers.h"
#include "render/ColorModel.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "render/RenderBuffers.h"
#include "tests/render/focal_scene.h"

namespace {

using Renderer = TRenderImplicitSurfaceWithThreads;
constexpr uint32_t green = 0x00FF00;

// Checks all nine dot products of vH, vV and vN against the identity, so it tests unit length and
// mutual orthogonality together; each off-diagonal pair is checked twice, which does no harm.
void ExpectOrthonormal(const Renderer& r, double tolerance) {
    const Vector3* frame[] = {&r.vH, &r.vV, &r.vN};
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) EXPECT_NEAR(Dot3(*frame[a], *frame[b]), a == b ? 1 : 0, tolerance);
    }
}

// The default cube has edge 10, so span3D is its diagonal sqrt(3·10²) = sqrt(300). c0 = 0.95·496 =
// 471.2: a y half-width of 5 at depth 10 gives an offset of c0·5/10 = 235.6 pixels on each side of
// cx.
TEST(FocalCamera, StandardCubeAndFit) {
    Renderer r(496, 496, 1);
    EXPECT_EQ(r.viewPoint, Vector3(15, 0, 0));
    EXPECT_EQ(r.min3D, Vector3(-5, -5, -5));
    EXPECT_EQ(r.max3D, Vector3(5, 5, 5));
    EXPECT_DOUBLE_EQ(r.span3D, std::sqrt(300.0));
    EXPECT_EQ(r.focus, Vector3(15, -4.5, -4.5));
    EXPECT_EQ(r.cx, 248);
    EXPECT_EQ(r.cy, 248);
    EXPECT_NEAR(r.c0, 471.2, 1e-9);
    // The near face, at depth 10, fills 95 % of the side; +y is right, +z down.
    const Vector3 right = r.ProjectToPaneRealAndInv(Vector3(5, 5, 5));
    const Vector3 left = r.ProjectToPaneRealAndInv(Vector3(5, -5, -5));
    // 235.6 + 235.6 = 471.2, which is 95 % of 496.
    EXPECT_NEAR(right[1] - left[1], 0.95 * 496, 1e-9);
    EXPECT_NEAR(right[2] - left[2], 0.95 * 496, 1e-9);
    // The two corners are symmetric about cx = 248, so their sum is 2·248.
    EXPECT_NEAR(right[1] + left[1], 496, 1e-9);
    // The third component is 1/depth: the corner at x = 5 lies 10 from the eye, giving 0.1.
    EXPECT_NEAR(right[3], 0.1, 1e-15);
    // The eye at (15, 0, 0) is outside the cube along x only; its key must be {1, 2, 2}.
    const CubeKey outside{1, 2, 2};
    EXPECT_EQ(ComputeCubeKey(r.viewPoint, r.min3D, r.max3D), outside);
}

// Each case starts from a fresh default renderer and makes one drag step. Ctrl shifts the centre
// by the mouse motion: (30, −10) gives cx 278, cy 238. Shift scales the scene by a factor set by
// vertical motion alone, clamped to [0.5, 2]. halfEdge is the expected half edge after the step.
TEST(FocalCamera, DragStepsTable) {
    struct Case {
        const char* what;
        TShiftState keys;
        Vector2Int from, to;
        double cx, cy, halfEdge;
    };
    const Case cases[] = {
        {"Ctrl moves the picture", {false, true}, {100, 100}, {130, 90}, 278, 238, 5},
        {"Ctrl wins over Shift", {true, true}, {100, 100}, {130, 90}, 278, 238, 5},
        {"Shift up 100 enlarges the cube by 1.2", {true, false}, {10, 300}, {10, 200}, 248, 248, 6},
        {"Shift without vertical motion", {true, false}, {10, 300}, {90, 300}, 248, 248, 5},
        {"Shift 500 down halves the cube, no more", {true, false}, {10, 0}, {10, 500}, 248, 248, 2.5},
        {"Shift 700 down likewise", {true, false}, {10, 0}, {10, 700}, 248, 248, 2.5},
        {"Shift 1000 up at most doubles it", {true, false}, {10, 1000}, {10, 0}, 248, 248, 10},
    };
    for (const Case& c : cases) {
        Renderer r(496, 496, 1);
        r.MoveViewPoint(c.from, c.to, c.keys);
        EXPECT_EQ(r.cx, c.cx) << c.what;
        EXPECT_EQ(r.cy, c.cy) << c.what;
        // f is the scale applied. Eye distance, span, half edges and the eye's x all follow it,
        // which is why the projection of max3D stays fixed.
        const double f = c.halfEdge / 5;
        EXPECT_NEAR(r.halfEdges[1], c.halfEdge, 1e-12) << c.what;
        EXPECT_NEAR(r.max3D[3], c.halfEdge, 1e-12) << c.what;
        EXPECT_NEAR(r.vpCenterDist, 15 * f, 1e-12) << c.what;
        EXPECT_NEAR(r.span3D, std::sqrt(300.0) * f, 1e-12) << c.what;
        EXPECT_NEAR(r.viewPoint[1], 15 * f, 1e-12) << c.what;
        // The cube keeps its place on the screen.
        EXPECT_NEAR(r.ProjectToPaneRealAndInv(r.max3D)[1], c.cx + 0.95 * 248, 1e-9) << c.what;
    }
}

// A plain drag after a Ctrl shift rotates about the cube centre but must keep the shifted screen
// centre (278, 238).
TEST(FocalCamera, TranslationSurvivesARotation) {
    Renderer r(496, 496, 1);
    r.MoveViewPoint({100, 100}, {130, 90}, {false, true});
    r.MoveViewPoint({300, 200}, {260, 250}, {});
    EXPECT_EQ(r.cx, 278);
    EXPECT_EQ(r.cy, 238);
    const Vector3 centre = r.ProjectToPaneRealAndInv(r.center3D);
    EXPECT_NEAR(centre[1], 278, 1e-9);
    EXPECT_NEAR(centre[2], 238, 1e-9);
}

// p and q lift the two screen points to unit vectors. q's coordinates in the old frame, rebuilt on
// the new frame, must land on p. That holds when the rotation carries the lift of `to` onto the
// lift of `from`.
TEST(FocalCamera, RotationCarriesOneLiftOntoTheOther) {
    Renderer r(496, 496, 1);
    const Vector2Int from{300, 200}, to{260, 270};
    Vector3 p, q;
    ASSERT_TRUE(r.DefinedUnitVector(from, p));
    ASSERT_TRUE(r.DefinedUnitVector(to, q));
    // Taken before the drag, because MoveViewPoint overwrites vH, vV and vN.
    const double qh = Dot3(q, r.vH), qv = Dot3(q, r.vV), qn = Dot3(q, r.vN);
    r.MoveViewPoint(from, to, {});
    const Vector3 image(qh * r.vH[1] + qv * r.vV[1] + qn * r.vN[1], qh * r.vH[2] + qv * r.vV[2] + qn * r.vN[2],
                        qh * r.vH[3] + qv * r.vV[3] + qn * r.vN[3]);
    EXPECT_NEAR(Distance3(image, p), 0, 1e-12);
    // The eye stays at its distance before the centre, the lamp up and left of it.
    EXPECT_NEAR(Distance3(r.viewPoint, r.center3D), 15, 1e-12);
    // The lamp is 4.5 back along both vH and vV from the eye. In the default frame this is (15,
    // −4.5, −4.5), the focus checked in the first test.
    const Vector3 lamp(r.viewPoint[1] - 4.5 * (r.vH[1] + r.vV[1]), r.viewPoint[2] - 4.5 * (r.vH[2] + r.vV[2]),
                       r.viewPoint[3] - 4.5 * (r.vH[3] + r.vV[3]));
    EXPECT_NEAR(Distance3(r.focus, lamp), 0, 1e-12);
}

// Ten thousand random rotations with a fixed seed let rounding build up. The frame, the eye
// distance 15 and the projected centre (248, 248) must all survive within the tolerances.
TEST(FocalCamera, FrameStaysOrthonormalOverTenThousandSteps) {
    Renderer r(496, 496, 1);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pixel(0, 495);
    Vector2Int prev{248, 248};
    for (int step = 0; step < 10000; ++step) {
        const Vector2Int cur{pixel(rng), pixel(rng)};
        r.MoveViewPoint(prev, cur, {});
        prev = cur;
    }
    ExpectOrthonormal(r, 1e-10);
    EXPECT_NEAR(Distance3(r.viewPoint, r.center3D), 15, 1e-9);
    const Vector3 centre = r.ProjectToPaneRealAndInv(r.center3D);
    EXPECT_NEAR(centre[1], 248, 1e-6);
    EXPECT_NEAR(centre[2], 248, 1e-6);
}

// ---------------------------------------------------------------------------
// Requests

// The main thread's queue of posted calls, run by the test.
class MainThreadCalls {
public:
    // Notifies after the lock is released, so the woken waiter can take the lock at once.
    void Post(std::function<void()> call) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(std::move(call));
        }
        posted_.notify_all();
    }
    // Runs posted calls until done() holds; false when none comes for 30 s.
    bool RunUntil(const std::function<bool()>& done) {
        // done() is tested before each call, so the loop returns as soon as the condition holds
        // even if calls are still queued. It returns false only when the queue stays empty for 30
        // s.
        while (!done()) {
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!posted_.wait_for(lock, std::chrono::seconds(30), [this] { return !calls_.empty(); })) return false;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            // Run outside the lock, so a call may Post further calls without deadlocking.
            call();
        }
        return true;
    }
    // Drains the queue without waiting, including calls posted by the calls it runs. It returns
    // once the queue is empty.
    void RunPosted() {
        for (;;) {
            std::function<void()> call;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (calls_.empty()) return;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
};

class FocalRequests : public ::testing::Test {
protected:
    FocalRequests() { Make(); }

    // Builds a renderer whose four callbacks post to the test's queue, count shown pictures, count
    // and copy printed pictures, and count print ends by failure or stop. Counters are not reset
    // here, so callers that reuse the fixture must zero them.
    void Make(int threads = 4) {
        renderer = std::make_unique<Renderer>(496, 496, threads);
        renderer->SetCallbacks({[this](std::function<void()> call) { calls.Post(std::move(call)); },
                                [this] { ++shown; },
                                [this](const Bitmap32& picture) {
                                    ++printed;
                                    printedPicture = picture;
                                },
                                [this](bool failed) { ++(failed ? printsFailed : printsStopped); }});
        // The renderer always gets the same form (seed 3, entries in [−0.5, 0.5]), so reference
        // drawings are reproducible.
        renderer->ReceiveForm(RandomForm(3, 0.5), Vector3(0.3, -0.2, 0.4));
    }

    // Relies on busy being cleared by a posted call. A job whose completion never reaches the
    // queue makes this return false after 30 s.
    bool Settle() {
        return calls.RunUntil([this] { return !renderer->busy; });
    }

    // The picture of a drawing on one thread.
    static FocalCanvas OneThread(const FocalDrawing& d) {
        // One worker with a stop flag that is never set draws the whole picture. This serves as
        // the reference for the threaded renderer's output.
        BandWorkers workers;
        const std::atomic<bool> stop = false;
        FocalCanvas canvas;
        // The canvas side is the larger of width and rows, and it is cleared with the first entry
        // of side 0's gamut.
        canvas.Prepare(std::max(d.width, d.rows), d.gamuts[0][0]);
        DrawFocalPicture(d, workers, 1, stop, canvas);
        return canvas;
    }

    // The shared buffers hold exactly the reference picture, the bitmap
    // besides the green segment drawn over it.
    static void ExpectShown(const FocalDrawing& reference) {
        const FocalCanvas c = OneThread(reference);
        ASSERT_EQ(sceneBitmap.Width(), c.bitmap.Width());
        ASSERT_EQ(zBuffer.Width(), c.depth.Width());
        int differ = 0;
        for (int y = 0; y < reference.rows; ++y) {
            for (int x = 0; x < reference.width; ++x) {
                // Index map and depth must match exactly. The ASSERTs stop at the first mismatch
                // and report its coordinates.
                ASSERT_EQ(colorIndexMap(x, y), c.indices(x, y)) << x << " " << y;
                ASSERT_EQ(zBuffer(x, y), c.depth(x, y)) << x << " " << y;
                // Only green pixels are excused, because the segment to −H is drawn over the
                // shared bitmap after the surface.
                differ += sceneBitmap(x, y) != c.bitmap(x, y) && sceneBitmap(x, y) != green;
            }
        }
        EXPECT_EQ(differ, 0);
    }

    MainThreadCalls calls;
    std::unique_ptr<Renderer> renderer;
    int shown = 0, printed = 0, printsStopped = 0, printsFailed = 0;
    Bitmap32 printedPicture;
};

constexpr uint32_t marker = 0x123456;

// Each case runs its requests on a fresh renderer and returns what must finally be shown. Shown
// counts are given as ranges because intermediate drag pictures may or may not complete before the
// next one replaces them.
TEST_F(FocalRequests, ProtocolTable) {
    struct Case {
        const char* what;
        // Runs the requests; returns the drawing of the one that must be
        // shown, or none.
        std::function<std::optional<FocalDrawing>(Renderer&)> run;
        int shownAtLeast, shownAtMost, printed;
        // Checked once right after the run and again after settling. The stop must already be
        // reported by the request that caused it, and never again afterwards.
        int printsStopped = 0;  // told from the request that stopped them
    };
    const Case cases[] = {
        {"start",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             return std::optional(r.Snapshot(r.rc, r, 1));
         },
         1, 1, 0},
        {"cancel",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             r.Cancel();
             return std::optional<FocalDrawing>();
         },
         0, 0, 0},
        // A picture drawn to the end whose completion has not been taken
        // when the request that makes it obsolete comes.
        {"cancel after the picture is drawn",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             r.WaitIdle();
             r.Cancel();
             return std::optional<FocalDrawing>();
         },
         0, 0, 0},
        {"a new picture after one is drawn",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             r.WaitIdle();
             r.MoveViewPoint({300, 200}, {280, 260}, {});
             r.ComputeAndDraw(496, 496, false);
             return std::optional(r.Snapshot(r.rc, r, 1));
         },
         1, 1, 0},
        {"restart after a drag step",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             r.MoveSurface({}, {300, 200}, {280, 260});
             r.ComputeAndDraw(496, 496, false);
             return std::optional(r.Snapshot(r.rc, r, 1));
         },
         1, 1, 0},
        {"camera reset while a drag step is drawn",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             r.MoveSurface({false, true}, {100, 100}, {140, 70});
             // The expected picture is the drag step's, at the coarser grain. The camera reset
             // afterwards must not start or alter what is shown.
             const FocalDrawing drag = r.Snapshot(r.rc, r, r.grain);
             r.InitializeCubeViewpointAndFocus();
             return std::optional(drag);
         },
         1, 2, 0},
        {"drag steps: the last one wins",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             // Six Ctrl-less drag steps queue up; only the last one's picture must remain, with up
             // to seven pictures shown in all.
             for (int k = 0; k < 6; ++k) r.MoveSurface({}, {250 + 10 * k, 250}, {260 + 10 * k, 245});
             return std::optional(r.Snapshot(r.rc, r, r.grain));
         },
         1, 7, 0},
        {"print then Enter",
         [](Renderer& r) {
             // Cancel stands for Enter and must report one stopped print.
             r.PrintRendering(700);
             r.Cancel();
             return std::optional<FocalDrawing>();
         },
         0, 0, 0, 1},
        {"print",
         [](Renderer& r) {
             r.PrintRendering(600);
             return std::optional<FocalDrawing>();
         },
         0, 0, 1},
        {"print while a picture is drawn",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             r.PrintRendering(600);
             return std::optional<FocalDrawing>();
         },
         0, 1, 1},
        {"print then a new picture",
         [](Renderer& r) {
             r.PrintRendering(700);
             r.ComputeAndDraw(496, 496, true);
             return std::optional(r.Snapshot(r.rc, r, 1));
         },
         1, 1, 0, 1},
        // A drag step waits behind a screen picture; a print must not be
        // left running or waiting without its owner being told.
        {"print then a drag step",
         [](Renderer& r) {
             r.ComputeAndDraw(496, 496, true);
             r.PrintRendering(700);
             r.MoveSurface({}, {300, 200}, {280, 260});
             return std::optional(r.Snapshot(r.rc, r, r.grain));
         },
         1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        // Make leaves the counters as they were, so each case zeros them itself.
        shown = printed = printsStopped = printsFailed = 0;
        sceneBitmap.Resize(496, 496);
        // The marker shows whether anything was written. Cases that expect no picture require
        // pixel (0, 0) to still hold it.
        sceneBitmap.Fill(sceneBitmap.Extent(), marker);
        const std::optional<FocalDrawing> expected = c.run(*renderer);
        EXPECT_EQ(printsStopped, c.printsStopped);
        ASSERT_TRUE(Settle());
        // Completions of jobs that no longer count arrive too.
        renderer->WaitIdle();
        calls.RunPosted();
        EXPECT_FALSE(renderer->busy);
        EXPECT_GE(shown, c.shownAtLeast);
        EXPECT_LE(shown, c.shownAtMost);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(printsStopped, c.printsStopped);
        EXPECT_EQ(printsFailed, 0);
        if (expected) ExpectShown(*expected);
        else EXPECT_EQ(sceneBitmap(0, 0), marker);
    }
}

// A Ctrl drag first moves the centre off 248, so the scaled camera is not trivial. The print must
// draw with the camera scaled by 600/496 and then restore c0, cx and cy exactly.
TEST_F(FocalRequests, PrintUsesTheScaledCameraAndLeavesTheCameraAsItWas) {
    renderer->MoveViewPoint({100, 100}, {120, 90}, {false, true});
    const ViewCamera before = *renderer;
    ViewCamera scaled = before;
    scaled.ScaleCoefficients(600.0 / 496);
    const FocalDrawing reference = renderer->Snapshot({0, 0, 600, 600}, scaled, 1);
    // An empty string is the success result; the print's completion arrives later through the
    // posted callback.
    ASSERT_EQ(renderer->PrintRendering(600), "");
    EXPECT_EQ(renderer->c0, before.c0);
    EXPECT_EQ(renderer->cx, before.cx);
    EXPECT_EQ(renderer->cy, before.cy);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(printed, 1);
    const FocalCanvas c = OneThread(reference);
    ASSERT_EQ(printedPicture.Width(), 600);
    // Every seventh pixel in each direction is compared, giving 86 × 86 samples of the 600-pixel
    // print.
    for (int y = 0; y < 600; y += 7) {
        for (int x = 0; x < 600; x += 7) ASSERT_EQ(printedPicture(x, y), c.bitmap(x, y));
    }
}

// With the zero form there is no surface, so only the segment is drawn. Its screen offset from the
// centre is about c0·(−2, 1)/15 ≈ (−62.8, 31.4). The Ctrl drag after the start must not change
// where the segment is drawn, so it is projected with the saved camera.
TEST_F(FocalRequests, TheSegmentToMinusHIsDrawnWithTheJobsCamera) {
    // No surface hides it: the segment from the centre to -H = (0, -2, 1)
    // runs left and down on the screen (+y is right, +z down).
    renderer->ReceiveForm(matrix333{}, Vector3(0, 2, -1));
    renderer->ComputeAndDraw(496, 496, true);
    const ViewCamera drawn = *renderer;
    renderer->MoveViewPoint({100, 100}, {200, 200}, {false, true});
    ASSERT_TRUE(Settle());
    const Vector3 tip = drawn.ProjectToPaneRealAndInv(Vector3(0, -2, 1));
    EXPECT_EQ(sceneBitmap(248, 248), green);
    EXPECT_GT(tip[2], 248);
    const int midX = static_cast<int>((tip[1] + 248) / 2), midY = static_cast<int>((tip[2] + 248) / 2);
    int nearMiddle = 0;
    for (int y = midY - 1; y <= midY + 1; ++y) {
        for (int x = midX - 1; x <= midX + 1; ++x) nearMiddle += sceneBitmap(x, y) == green;
    }
    EXPECT_GE(nearMiddle, 1);
    int greens = 0;
    for (int y = 0; y < 496; ++y) {
        for (int x = 0; x < 496; ++x) greens += sceneBitmap(x, y) == green;
    }
    // The line is twice as wide as it is tall, so it takes about one pixel per column: roughly 248
    // − 185.2 ≈ 63 greens, within 2.
    EXPECT_NEAR(greens, 248 - tip[1], 2);
}

// Without a first picture a drag must not start a job or turn the frame; an empty string is still
// returned.
TEST_F(FocalRequests, ADragBeforeTheFirstPictureDoesNothing) {
    const ViewCamera before = *renderer;
    EXPECT_EQ(renderer->MoveSurface({}, {300, 200}, {260, 270}), "");
    EXPECT_FALSE(renderer->busy);
    EXPECT_EQ(renderer->vN, before.vN);
}

// Destroying the renderer mid-picture and then running its posted calls must neither show a
// picture nor touch the bitmap.
TEST_F(FocalRequests, ClosingDuringAPictureShowsNothing) {
    sceneBitmap.Resize(496, 496);
    sceneBitmap.Fill(sceneBitmap.Extent(), marker);
    renderer->ComputeAndDraw(496, 496, true);
    renderer.reset();
    calls.RunPosted();
    EXPECT_EQ(sceneBitmap(248, 248), marker);
    EXPECT_EQ(shown, 0);
}

// Both gamuts are changed after the job starts. The final pixels must use the changed entries, so
// colours are looked up when the picture is shown, not when its bands are drawn.
TEST_F(FocalRequests, GamutsChangedDuringAJobRecolourThePicture) {
    const palette::Gamut saved0 = palette::gamma[0], saved1 = palette::gamma[1];
    renderer->ComputeAndDraw(496, 496, true);
    for (int side = 0; side < 2; ++side) {
        for (uint32_t& c : palette::gamma[side]) c ^= 0x0F0F0F;
    }
    ASSERT_TRUE(Settle());
    for (int y = 0; y < 496; y += 5) {
        for (int x = 0; x < 496; x += 5) {
            const uint16_t w = colorIndexMap(x, y);
            if (sceneBitmap(x, y) == green) continue;
            // Bit 15 of an index selects the side and the low 9 bits select the entry within that
            // side's gamut.
            ASSERT_EQ(sceneBitmap(x, y), palette::gamma[w >> 15][w & 511]) << x << " " << y;
        }
    }
    palette::gamma[0] = saved0;
    palette::gamma[1] = saved1;
}

// Random requests, cancels, resizes, prints and closes while pictures are
// drawn, for the thread sanitizer: every sequence ends with nothing busy.
TEST_F(FocalRequests, RandomRequestStress) {
    // A fixed seed keeps the 300-step sequence repeatable.
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> op(0, 9), size(24, 96), px(0, 95);
    // Case 7 drains posted calls in the middle of the run. Case 8 either destroys and rebuilds the
    // renderer with 1 to 6 threads (every fourth step) or cancels and waits. Case 9 sleeps so that
    // workers make progress between requests.
    for (int step = 0; step < 300; ++step) {
        // Taken anew on each step because case 8 may replace the renderer.
        Renderer& r = *renderer;
        switch (op(rng)) {
            case 0: r.ComputeAndDraw(size(rng), size(rng), true); break;
            case 1: r.DrawSurface(1 + step % 5); break;
            case 2:
            case 3: r.MoveSurface({step % 3 == 0, step % 5 == 0}, {px(rng), px(rng)}, {px(rng), px(rng)}); break;
            case 4: r.Cancel(); break;
            case 5: r.PrintRendering(size(rng)); break;
            case 6: r.InitializeCubeViewpointAndFocus(); break;
            case 7: calls.RunPosted(); break;
            case 8:
                if (step % 4 == 0) {
                    renderer.reset();
                    calls.RunPosted();
                    Make(1 + step % 6);
                } else {
                    r.CancelAndWait();
                }
                break;
            default: std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(renderer->busy);
}

}  // namespace
