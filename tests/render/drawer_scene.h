#pragma once
// Test support for the Veronese drawer: maps of the shared catalogue of
// explicit maps drawn through the real geometry (TMapR3R6) and the drawer,
// and a PNG writer for a person to look at the pictures.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "geometry/FMapR3R6.h"
#include "render/ColorModel.h"
#include "render/FDrawParamSurf.h"
#include "render/RenderBuffers.h"
#include "tests/support/ExplicitMaps.h"

namespace drawer_test {

// The start-up gamuts and background of the program.
inline void UseDefaultGamuts() {
    GammaCurves curves;
    curves.SetDefaultCurves();
    curves.ComputeGamma(0);
    curves.ComputeGamma(1);
    palette::gamma[0][0] = palette::gamma[1][0] = 0xDDDDFF;
}

// The map, ready to draw at a point.
struct VeroneseScene {
    explicit VeroneseScene(const testmaps::Map& m, int grid)
        : map(grid, TMapR3R6::Callbacks{[] {}, [] {}},
              [rng = std::mt19937(5)]() mutable { return std::uniform_real_distribution<double>(0, 1)(rng); }) {
        map.UseDerivativeSource(testmaps::SourceOf(m));
    }

    // The Enter road at the point: reset the cameras, compute the point,
    // hand the box to the drawer and draw.
    bool Draw(TDrawParamSurf& drawer, int grid, int w, const Vector3& point = {}) {
        drawer.InitializeCameras(w);
        if (!map.ComputeVeroneseData(point, grid)) return false;
        drawer.ReceiveBasicData(map.min3DNorm, map.max3DNorm, map.meanCurv, grid, w);
        drawer.ComputeSurface([this](pointDataGrid& g) { map.ComputeVeroneseVertexes(g); });
        return true;
    }

    TMapR3R6 map;
};

// ---- PNG of sceneBitmap, stored (uncompressed) deflate blocks ----

inline uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, Crc32(body.data(), body.size()));
}

// Writes sceneBitmap to QUELVARIN_TEST_OUTPUT_DIR/name.
inline void WriteScenePng(const std::string& name) {
    const int w = sceneBitmap.Width(), h = sceneBitmap.Height();
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < w; ++x) {
            const uint32_t p = sceneBitmap(x, y);
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    std::vector<uint8_t> z{0x78, 0x01};
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);  // last block
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(z, (b << 16) | a);
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(w));
    PutBigEndian(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    const std::string path = std::string(QUELVARIN_TEST_OUTPUT_DIR) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}

}  // namespace drawer_test
