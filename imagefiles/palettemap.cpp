// palettemap.cpp - true colour onto the palette, and the SCX file of the result.
#include "imagefiles/palettemap.h"

#include <algorithm>

#include "platform/platform.h"

uint8_t NearestColour(const std::vector<uint8_t>& palette, int r, int g, int b, long* distance) {
    uint8_t best = 1;
    long bestDistance = -1;
    for (int e = 1; e < 256; e++) {
        long dr = r - DacTo8Bit(palette[e * 3]), dg = g - DacTo8Bit(palette[e * 3 + 1]),
             db = b - DacTo8Bit(palette[e * 3 + 2]);
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = uint8_t(e);
            bestDistance = d;
        }
    }
    if (distance) *distance = bestDistance;
    return best;
}

// The colour cube in cells of 16 x 16 x 16; each cell lists the entries that
// can be nearest to some colour in it (those no farther at their nearest than
// the best entry is at its farthest), nearest first, found when the cell is
// first met.
constexpr int CellBits = 4, CellsPerSide = 256 >> CellBits, CellCount = CellsPerSide * CellsPerSide * CellsPerSide;

struct PaletteCells {
    int32_t start[CellCount];  // into entries and nears; -1 when not yet found
    uint16_t count[CellCount];
    std::vector<uint8_t> entries;
    std::vector<int> nears;  // the least squared distance of the entry to the cell
};

static void FindCandidates(const int (&wide)[256][3], PaletteCells& cells, int cell) {
    const int lo[3] = {(cell / (CellsPerSide * CellsPerSide)) << CellBits,
                       ((cell / CellsPerSide) % CellsPerSide) << CellBits, (cell % CellsPerSide) << CellBits};
    int nearest[256];
    int farthestBest = 1 << 30;
    for (int e = 1; e < 256; e++) {
        int near = 0, far = 0;
        for (int c = 0; c < 3; c++) {
            const int v = wide[e][c], a = lo[c], z = lo[c] + (1 << CellBits) - 1;
            const int n = v < a ? a - v : v > z ? v - z : 0;
            const int f = v - a > z - v ? v - a : z - v;
            near += n * n;
            far += f * f;
        }
        nearest[e] = near;
        if (far < farthestBest) farthestBest = far;
    }
    const size_t start = cells.entries.size();
    for (int e = 1; e < 256; e++)
        if (nearest[e] <= farthestBest) cells.entries.push_back(uint8_t(e));
    std::stable_sort(cells.entries.begin() + long(start), cells.entries.end(),
                     [&](uint8_t a, uint8_t b) { return nearest[a] < nearest[b]; });
    for (size_t k = start; k < cells.entries.size(); k++) cells.nears.push_back(nearest[cells.entries[k]]);
    cells.start[cell] = int32_t(start);
    cells.count[cell] = uint16_t(cells.entries.size() - start);
}

// The nearest entry of a cell's candidates, the first of equally near
// entries winning as in NearestColour; the search ends where no candidate
// left can come nearer.
static uint8_t Nearest(const int (&wide)[256][3], const PaletteCells& cells, int cell, int r, int g, int b,
                       long& distance) {
    const uint8_t* entries = cells.entries.data() + cells.start[cell];
    const int* nears = cells.nears.data() + cells.start[cell];
    int best = 256;
    int bestDistance = 1 << 30;
    for (size_t k = 0; k < cells.count[cell] && nears[k] <= bestDistance; k++) {
        const int e = entries[k];
        const int dr = r - wide[e][0], dg = g - wide[e][1], db = b - wide[e][2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance || (d == bestDistance && e < best)) {
            best = e;
            bestDistance = d;
        }
    }
    distance = bestDistance;
    return uint8_t(best);
}

std::vector<uint8_t> MapOntoPalette(const uint8_t* rgba, size_t count, const std::vector<uint8_t>& palette,
                                    const int* emptyRgb, MapSummary& summary) {
    // Colour 0 is what the game leaves empty; an opaque pixel of exactly its
    // colour is matched to another entry, which is solid.
    const int zero[3] = {DacTo8Bit(palette[0]), DacTo8Bit(palette[1]), DacTo8Bit(palette[2])};
    int wide[256][3];
    for (int e = 0; e < 256; e++)
        for (int c = 0; c < 3; c++) wide[e][c] = DacTo8Bit(palette[size_t(e) * 3 + size_t(c)]);
    // Pictures repeat their colours: a small cache of colours already matched
    // keeps the search to the colours that are new.
    constexpr size_t CacheSize = 1 << 14;
    struct Cached {
        uint32_t rgb;  // 1 << 24 when empty
        uint8_t entry;
        long distance;
    };
    std::vector<Cached> cache(CacheSize, Cached{1u << 24, 0, 0});
    std::vector<PaletteCells> cellStore(1);
    PaletteCells& cells = cellStore[0];
    for (int32_t& start : cells.start) start = -1;
    summary = MapSummary{};
    std::vector<uint8_t> pixels(count);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* p = &rgba[i * 4];
        if (p[3] < 128 || (emptyRgb && p[0] == emptyRgb[0] && p[1] == emptyRgb[1] && p[2] == emptyRgb[2])) {
            pixels[i] = 0;
            summary.emptied++;
            continue;
        }
        const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        Cached& c = cache[(rgb * 2654435761u) >> 18];
        if (c.rgb != rgb) {
            long distance = 0;
            const int cell = (p[0] >> CellBits) * CellsPerSide * CellsPerSide + (p[1] >> CellBits) * CellsPerSide +
                             (p[2] >> CellBits);
            if (cells.start[cell] < 0) FindCandidates(wide, cells, cell);
            const uint8_t entry = Nearest(wide, cells, cell, p[0], p[1], p[2], distance);
            c = {rgb, entry, distance};
        }
        pixels[i] = c.entry;
        if (c.distance > summary.farthest) summary.farthest = c.distance;
        if (p[0] == zero[0] && p[1] == zero[1] && p[2] == zero[2]) {
            summary.opaqueZero++;
            summary.zeroBecame = pixels[i];
        }
        if (pixels[i] == 164) summary.water++;
        if (pixels[i] == 165) summary.foam++;
    }
    return pixels;
}

std::vector<uint8_t> ScxFile(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels,
                             const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> file = {'R', 'I', 'X', '3'};
    file.push_back(uint8_t(width));
    file.push_back(uint8_t(width >> 8));
    file.push_back(uint8_t(height));
    file.push_back(uint8_t(height >> 8));
    file.push_back(0xAF);  // 256-colour VGA palette
    file.push_back(0x00);  // not compressed
    std::vector<uint8_t> own = palette;
    own.resize(768, 0);
    file.insert(file.end(), own.begin(), own.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}
