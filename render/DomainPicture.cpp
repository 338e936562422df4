#include "render/DomainPicture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <thread>

#include "formula/FEvaluator_32.h"
#include "formula/NativeCall.h"
#include "render/ColorModel.h"

using L = long double;

int RoundToPixel(L x) {
    constexpr L limit = INT_MAX / 2;
    if (std::isnan(x)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(x, -limit, limit)));
}

double DomainCoordinates::U(int X) const { return static_cast<double>(min3D[1] + L(X) * edges3D[1] / domainSide); }

double DomainCoordinates::V(int Y) const { return static_cast<double>(max3D[2] - L(Y) * edges3D[2] / domainSide); }

double DomainCoordinates::W(int X) const { return static_cast<double>(min3D[3] + L(X) * edges3D[3] / meterWidth); }

Vector2Int DomainCoordinates::Pixel(const Vector3& x) const {
    return {RoundToPixel((L(x[1]) - min3D[1]) * domainSide / edges3D[1]),
            RoundToPixel((L(max3D[2]) - x[2]) * domainSide / edges3D[2])};
}

int DomainCoordinates::MeterColumn(double w) const { return RoundToPixel((L(w) - min3D[3]) * meterWidth / edges3D[3]); }

uint32_t DomainPaletteColour(double value, uint32_t background) {
    constexpr int last = palette::gamutSize - 1;
    if (!std::isfinite(value)) return background;
    // The entry is the extended (arctan(value) / pi + 0.5) * last, rounded.
    // The same in double is within 1e-13 of it, so where that lies clearly
    // away from a half both round to the same entry; the extended arctangent,
    // six times slower and run at every pixel, is taken only near a half.
    const double inDouble = (std::atan(value) / std::numbers::pi + 0.5) * last;
    const bool nearAHalf = std::fabs(inDouble - std::floor(inDouble) - 0.5) < 1e-9;
    // The index is checked as a real number before it becomes an integer.
    // rint rounds as nearbyint does (halves to the even neighbour) but may
    // raise the inexact flag, which nothing reads, and does not save and
    // restore the whole floating-point environment, which is slow.
    const L index = nearAHalf ? std::rint((std::atan(L(value)) / std::numbers::pi_v<L> + 0.5L) * last)
                              : L(std::rint(inDouble));
    if (!(index >= 0 && index <= last)) return background;
    return palette::domainPalette[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------

// A thread's own map over its own copies of the coordinate evaluators.
struct DomainPicture::Worker {
    std::array<std::unique_ptr<TEvaluator_32>, 7> evaluators;  // [1..6]
    std::array<uint64_t, 7> copied{};  // buildSerial of the model each copy was made from
    TMapR3R6 map;

    explicit Worker(int grid) : map(TMapR3R6::RunningEvaluators{MakeEvaluators()}, grid) {}

    std::array<TEvaluator_32*, 7> MakeEvaluators() {
        std::array<TEvaluator_32*, 7> running{};
        for (int k = 1; k <= 6; ++k) running[k] = (evaluators[k] = std::make_unique<TEvaluator_32>()).get();
        return running;
    }
};

DomainPicture::DomainPicture(int threadCount) : threads_(std::max(1, threadCount)) {}

DomainPicture::~DomainPicture() = default;

int DomainPicture::DefaultThreadCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void DomainPicture::CopyCoordinateEvaluators(const TMapR3R6& map) {
    while (static_cast<int>(workers_.size()) < threads_ - 1) workers_.push_back(std::make_unique<Worker>(map.gr));
    for (auto& worker : workers_)
        for (int k = 1; k <= 6; ++k) {
            const TEvaluator_32& model = map.Evaluator(k);
            if (worker->copied[k] == model.buildSerial) continue;
            worker->evaluators[k]->Build(model);
            worker->copied[k] = model.buildSerial;
        }
}

void DomainPicture::Fill(TMapR3R6& map, const DomainCoordinates& box, double w, uint32_t* pixels,
                         std::ptrdiff_t pixelsPerRow) {
    CopyCoordinateEvaluators(map);
    const BackFunction invariant = map.backF;
    const uint32_t background = palette::gamma[0][0];

    RowDealer rows(domainSide, 1);
    FirstFailure failure;

    // Each thread takes the next row not yet taken until none is left, or
    // until a row has failed. A row is one batch of calls, painted into a
    // line of its own; where a formula fails, exactly the pixels before the
    // failing one reach the picture, as they would one call at a time.
    auto paintRows = [&](TMapR3R6& m) {
        failure.Guard([&] {
            rows.DealEach([&](int j) {
                if (failure.Happened()) return;
                uint32_t* row = pixels + j * pixelsPerRow;
                std::array<uint32_t, domainSide> line;
                int painted = 0;
                Vector3 p;
                p[2] = box.V(j);
                p[3] = w;
                auto paintLine = [&] {
                    for (painted = 0; painted < domainSide; ++painted) {
                        p[1] = box.U(painted);
                        double value = 0;
                        line[painted] = (m.*invariant)(p, value) ? DomainPaletteColour(value, background) : background;
                    }
                };
                try {
                    RunCallBatch(paintLine);
                } catch (...) {
                    std::copy_n(line.begin(), painted, row);
                    throw;
                }
                std::copy(line.begin(), line.end(), row);
            });
        });
    };
    const auto paintBand = [&](int32_t band) { paintRows(band == 0 ? map : workers_[band - 1]->map); };
    // Where the system refuses the threads, the calling thread paints every row.
    if (!bands_.Run(threads_, paintBand)) paintRows(map);
    failure.RaiseIfAny();
}
