#include "raster/rowruns.h"

#include "raster/kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <bit>

namespace orv {

namespace {

// The pixels of a row that a run starts at, 64 to a word: those combined with the canvas
// (pixels) and, under AND, the black ones that simply make it black (fills). Under Over
// only a wholly transparent pixel leaves the canvas as it is: its alpha counts.
void rowMasks(const quint32* row, int w, RasterOp op, std::vector<quint64>& pixels,
              std::vector<quint64>& fills) {
    const size_t words = size_t(w + 63) / 64;
    pixels.assign(words, 0);
    fills.assign(words, 0);
    const quint32 leave = op == RasterOp::And ? 0xffffffu : 0u;
    const quint32 counted = op == RasterOp::Over ? 0xffffffffu : 0xffffffu;
    const bool and_ = op == RasterOp::And;
    int x = 0;
#if defined(__SSE2__)
    // Four pixels a step, which every x86-64 processor can do.
    const __m128i rgb = _mm_set1_epi32(int(counted)), leaves = _mm_set1_epi32(int(leave));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= w; x += 4) {
        const __m128i c =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), rgb);
        const int left = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c, leaves)));
        const int fill = and_ ? _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c, zero))) : 0;
        pixels[size_t(x) >> 6] |= quint64(~(left | fill) & 0xf) << (x & 63);
        fills[size_t(x) >> 6] |= quint64(fill) << (x & 63);
    }
#endif
    for (; x < w; ++x) {
        const quint32 c = row[x] & counted;
        const quint64 bit = quint64(1) << (x & 63);
        const bool fill = and_ && c == 0;
        pixels[size_t(x) >> 6] |= (c != leave && !fill) ? bit : 0;
        fills[size_t(x) >> 6] |= fill ? bit : 0;
    }
}

// The first position from `from` on whose bit is `set`, or w.
int nextBit(const std::vector<quint64>& mask, int from, int w, bool set) {
    for (size_t i = size_t(from) >> 6; i < mask.size(); ++i) {
        quint64 word = set ? mask[i] : ~mask[i];
        if (i == size_t(from) >> 6)
            word &= ~quint64(0) << (from & 63);
        if (word)
            return std::min(w, int(i * 64) + std::countr_zero(word));
    }
    return w;
}

} // namespace

void RowRunFinder::findRuns(const quint32* row, int w, RasterOp op, std::vector<RowRun>& out) {
    std::vector<quint64>& pixels = m_pixels;
    std::vector<quint64>& fills = m_fills;
    rowMasks(row, w, op, pixels, fills);
    const size_t first = out.size();
    for (int x = 0;;) {
        const int p = nextBit(pixels, x, w, true), f = nextBit(fills, x, w, true);
        x = std::min(p, f);
        if (x >= w)
            break;
        const bool fill = f < p;
        const int end = nextBit(fill ? fills : pixels, x, w, false);
        if (!fill && out.size() > first && !out.back().fill && x - out.back().x1 < ShortestSkip)
            out.back().x1 = end;
        else
            out.push_back({x, end, fill});
        x = end;
    }
}

SourceRuns RowRunFinder::pictureRuns(const QImage& picture, RasterOp op) {
    SourceRuns runs;
    for (int y = 0; y < picture.height(); ++y) {
        runs.firstRun.push_back(int(runs.runs.size()));
        findRuns(sourceRow(picture, y), picture.width(), op, runs.runs);
    }
    runs.firstRun.push_back(int(runs.runs.size()));
    return runs;
}

} // namespace orv
