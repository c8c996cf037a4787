#include "shell/rasterblit.h"

#include "platform/workers.h"

#include <QHash>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <QPoint>
#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace orv {

// A kept picture as the runs of its rows that change the canvas: each is combined with
// the pixels kept for it, or, for AND with black, simply made black. What leaves the
// canvas as it is (black under OR and XOR, white under AND, as in the corners of frames
// and around masks) is neither kept nor visited.
struct KeptRuns {
    struct Run {
        int x0, x1;
        qsizetype pixels; // into pixels; -1: made black
    };
    std::vector<Run> runs;
    std::vector<int> firstRun; // per stored row, and one past the last
    std::vector<quint32> pixels;
    // A picture stretched upwards repeats its rows; each is stored once.
    std::vector<int> rowOf; // per row of the target, the stored row
    quint64 serial = 0;     // names these pixels for as long as the process runs
};

// The pictures of a group as they lie in its bounds: what its kept pixels stand for.
struct GroupKey {
    static constexpr int Most = 3; // frame, mask and pictogram, or frame and lettering
    std::array<quint64, Most> ids{};
    std::array<QRect, Most> rects{}; // in the group's bounds
    std::array<RasterOp, Most> ops{};
    int count = 0;
    QSize size;
    bool operator==(const GroupKey&) const = default;
};

// A run of a row that changes the canvas: its pixels combined with it, or, under AND with
// black, the canvas simply made black.
struct RowRun {
    int x0, x1;
    bool fill;
};

// A picture's runs under one operation, row by row in its own columns: a stretch reads
// only these, whatever its size.
struct SourceRuns {
    std::vector<RowRun> runs;
    std::vector<int> firstRun; // per row, and one past the last
    qint64 bytes() const {
        return qint64(runs.size() * sizeof(RowRun) + firstRun.size() * sizeof(int));
    }
};

namespace {

constexpr quint32 Opaque = 0xff000000u;
// The painter steps through a row in runs of this many pixels, starting each run afresh.
constexpr int RunLength = 2048;
constexpr double FixedScale = 65536;
// Kept pictures beyond this are dropped unless the figure being drawn uses them.
constexpr qint64 KeptLimit = qint64(96) << 20;
// The runs of pictures beyond this are all forgotten.
constexpr qint64 SourceRunsLimit = qint64(16) << 20;
// Rows of the canvas that stay in the cache while the pictures over them are combined.
constexpr int BandRows = 32;
// Pixels of pictures combined in one pass from which its bands are shared with the helpers.
constexpr qint64 SharedWork = 400000;

// The raster operations as the painter applies them to 32-bit pixels.
template <RasterOp op> inline quint32 apply(quint32 d, quint32 s) {
    if constexpr (op == RasterOp::Or)
        return d | s;
    else if constexpr (op == RasterOp::And)
        return (d & s) | Opaque;
    else
        return (d ^ s) | Opaque;
}

// Blocks of eight with a fixed count are what the compiler vectorises at -O2.
template <RasterOp op> void combineRow(quint32* __restrict d, const quint32* __restrict s, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            d[i + j] = apply<op>(d[i + j], s[i + j]);
    for (; i < n; ++i)
        d[i] = apply<op>(d[i], s[i]);
}

// d[i] = s[i] | Opaque: an OR onto black, written without reading what is there.
void writeRow(quint32* __restrict d, const quint32* __restrict s, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            d[i + j] = s[i + j] | Opaque;
    for (; i < n; ++i)
        d[i] = s[i] | Opaque;
}

void fillRow(quint32* d, int n, quint32 value) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            d[i + j] = value;
    for (; i < n; ++i)
        d[i] = value;
}

// out[x] = row[cols[x]]: the stretch of a row. (AVX2's gather is faster only while the
// picture is in the cache; reading a picture the first time it is half again as slow.)
void gatherRow(quint32* out, const quint32* row, const int* cols, int n) {
    for (int x = 0; x < n; ++x)
        out[x] = row[cols[x]];
}

// The painter reads every picture as premultiplied ARGB; the pictures we load are RGB32.
QImage readable(const QImage& picture) {
    const QImage::Format f = picture.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const quint32* sourceRow(const QImage& picture, int y) {
    return reinterpret_cast<const quint32*>(picture.constScanLine(y));
}

// Gaps shorter than this are combined along with the runs around them: a short skip costs
// more than it saves.
constexpr int ShortestSkip = 16;

// The pixels of a row that a run starts at, 64 to a word: those combined with the canvas
// (pixels) and, under AND, the black ones that simply make it black (fills).
void rowMasks(const quint32* row, int w, RasterOp op, std::vector<quint64>& pixels,
              std::vector<quint64>& fills) {
    const size_t words = size_t(w + 63) / 64;
    pixels.assign(words, 0);
    fills.assign(words, 0);
    const quint32 leave = op == RasterOp::And ? 0xffffffu : 0u;
    const bool and_ = op == RasterOp::And;
    int x = 0;
#if defined(__SSE2__)
    // Four pixels a step, which every x86-64 processor can do.
    const __m128i rgb = _mm_set1_epi32(0xffffff), leaves = _mm_set1_epi32(int(leave));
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
        const quint32 c = row[x] & 0xffffffu;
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

// The runs of one row; short gaps between pixel runs are taken along.
void findRuns(const quint32* row, int w, RasterOp op, std::vector<RowRun>& out) {
    static std::vector<quint64> pixels, fills;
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

// For each source column c, the first of the target's columns that reads column c or one
// beyond it (the columns read only grow along a row); false if they do not.
bool firstColumns(const int* cols, int w, int sourceWidth, std::vector<int>& first) {
    first.assign(size_t(sourceWidth) + 1, w);
    int c = 0;
    for (int x = 0; x < w; ++x) {
        if (x > 0 && cols[x] < cols[x - 1])
            return false;
        for (; c <= cols[x]; ++c)
            first[size_t(c)] = x;
    }
    return true;
}

struct Kept {
    std::vector<int> cols, rows;
    std::vector<quint64> places;       // where these maps were found to hold, in order
    std::unique_ptr<KeptRuns> picture; // null until the picture is drawn here again
    quint64 used = 0;
    bool lasting = false; // kept whether or not the views at rest use it
    qint64 bytes() const {
        return picture ? qint64(picture->pixels.size()) * 4 +
                             qint64(picture->runs.size() * sizeof(KeptRuns::Run))
                       : 0;
    }
};

struct KeptKey {
    qint64 picture;
    int w, h;
    RasterOp op;
    bool operator==(const KeptKey&) const = default;
};

struct KeptKeyHash {
    size_t operator()(const KeptKey& k) const {
        return qHashMulti(0, k.picture, k.w, k.h, int(k.op));
    }
};

struct GroupKeyHash {
    size_t operator()(const GroupKey& k) const {
        size_t h = qHashMulti(0, k.count, k.size.width(), k.size.height());
        for (int i = 0; i < k.count; ++i)
            h = qHashMulti(h, k.ids[size_t(i)], k.rects[size_t(i)].x(), k.rects[size_t(i)].y(),
                           k.rects[size_t(i)].width(), k.rects[size_t(i)].height(),
                           int(k.ops[size_t(i)]));
        return h;
    }
};

// A group drawn over black, row after row of its bounds.
struct KeptGroup {
    std::unique_ptr<quint32[]> pixels; // written whole before it is read
    qint64 count = 0;
    quint64 used = 0;
    bool lasting = false; // made only of lasting pictures
    qint64 bytes() const { return count * 4; }
};

struct KeptStore {
    // A picture may be read in more than one way at one size when the painter's rounding
    // differs between places; each way is kept on its own.
    std::unordered_map<KeptKey, std::vector<Kept>, KeptKeyHash> entries;
    std::unordered_map<GroupKey, KeptGroup, GroupKeyHash> groups;
    // By picture and operation; null after the picture's first stretch.
    std::unordered_map<KeptKey, std::shared_ptr<const SourceRuns>, KeptKeyHash> sources;
    qint64 sourceBytes = 0;
    qint64 bytes = 0;
    quint64 generation = 1;
    quint64 serials = 0;

    // keepCurrent: what the current generation used stays, and what lasts unless the kept
    // pictures are over their limit.
    void drop(bool keepCurrent) {
        if (!keepCurrent) {
            sources.clear();
            sourceBytes = 0;
        }
        const bool keepLasting = keepCurrent && bytes <= KeptLimit;
        std::erase_if(groups, [&](const auto& g) {
            const bool gone =
                !keepCurrent || (g.second.used != generation && !(g.second.lasting && keepLasting));
            if (gone)
                bytes -= g.second.bytes();
            return gone;
        });
        for (auto it = entries.begin(); it != entries.end();) {
            auto& ways = it->second;
            std::erase_if(ways, [&](const Kept& k) {
                const bool gone =
                    !keepCurrent || (k.used != generation && !(k.lasting && keepLasting));
                if (gone)
                    bytes -= k.bytes();
                return gone;
            });
            it = ways.empty() ? entries.erase(it) : std::next(it);
        }
    }
};

KeptStore& kept() {
    static KeptStore store;
    return store;
}

// The runs of a picture stretched a second time (any size), or null the first time: a
// picture drawn once is not read twice for them.
std::shared_ptr<const SourceRuns> sourceRuns(const QImage& picture, const QImage& src, RasterOp op,
                                             bool now = false) {
    KeptStore& store = kept();
    const KeptKey key{picture.cacheKey(), 0, 0, op};
    auto it = store.sources.find(key);
    if (it == store.sources.end()) {
        if (store.sourceBytes > SourceRunsLimit) {
            store.sources.clear();
            store.sourceBytes = 0;
        }
        it = store.sources.emplace(key, nullptr).first;
        if (!now)
            return nullptr;
    }
    if (!it->second) {
        auto runs = std::make_shared<SourceRuns>();
        for (int y = 0; y < src.height(); ++y) {
            runs->firstRun.push_back(int(runs->runs.size()));
            findRuns(sourceRow(src, y), src.width(), op, runs->runs);
        }
        runs->firstRun.push_back(int(runs->runs.size()));
        store.sourceBytes += runs->bytes();
        it->second = std::move(runs);
    }
    return it->second;
}

void stretchInto(Kept& k, const QImage& picture, const QImage& src, QSize size, RasterOp op) {
    KeptStore& store = kept();
    if (store.bytes + qint64(size.width()) * size.height() * 4 > KeptLimit)
        store.drop(true);
    const std::shared_ptr<const SourceRuns> runs = sourceRuns(picture, src, op, true);
    static std::vector<int> first;
    const bool mapped = firstColumns(k.cols.data(), size.width(), src.width(), first);
    static std::vector<quint32> row;
    row.resize(size_t(size.width()));
    auto kr = std::make_unique<KeptRuns>();
    for (int y = 0; y < size.height(); ++y) {
        const int r = k.rows[size_t(y)];
        if (y == 0 || r != k.rows[size_t(y) - 1]) {
            const size_t start = kr->runs.size();
            kr->firstRun.push_back(int(start));
            const quint32* s = sourceRow(src, r);
            const auto add = [&](int x0, int x1, bool fill) {
                KeptRuns::Run* last = kr->runs.size() > start ? &kr->runs.back() : nullptr;
                if (fill) {
                    kr->runs.push_back({x0, x1, -1});
                    return;
                }
                if (last && last->pixels >= 0 && x0 - last->x1 < ShortestSkip) {
                    x0 = last->x1;
                    last->x1 = x1;
                } else {
                    kr->runs.push_back({x0, x1, qsizetype(kr->pixels.size())});
                }
                gatherRow(row.data(), s, k.cols.data() + x0, x1 - x0);
                kr->pixels.insert(kr->pixels.end(), row.data(), row.data() + (x1 - x0));
            };
            if (mapped) {
                for (int i = runs->firstRun[size_t(r)]; i < runs->firstRun[size_t(r) + 1]; ++i) {
                    const RowRun& run = runs->runs[size_t(i)];
                    const int x0 = first[size_t(run.x0)], x1 = first[size_t(run.x1)];
                    if (x0 < x1)
                        add(x0, x1, run.fill);
                }
            } else {
                add(0, size.width(), false);
            }
        }
        kr->rowOf.push_back(int(kr->firstRun.size()) - 1);
    }
    kr->firstRun.push_back(int(kr->runs.size()));
    kr->pixels.shrink_to_fit();
    kr->serial = (quint64(1) << 63) | ++store.serials;
    k.picture = std::move(kr);
    store.bytes += k.bytes();
}

// The stretched picture for target; its maps are worked out only for a new place. A
// picture is kept from its second drawing at a size on: a view seen once costs no more
// than drawing it directly, and the null returned the first time says so, with the maps
// it worked out in cols and rows.
const KeptRuns* keptStretch(const QImage& picture, const QImage& src, const QRect& target,
                            RasterOp op, bool lasting, std::vector<int>& cols,
                            std::vector<int>& rows) {
    KeptStore& store = kept();
    const QSize size = target.size();
    const KeptKey key{picture.cacheKey(), size.width(), size.height(), op};
    const quint64 place = (quint64(quint32(target.x())) << 32) | quint32(target.y());
    const auto known = [&](const Kept& k) {
        return std::binary_search(k.places.begin(), k.places.end(), place);
    };
    const auto addPlace = [&](Kept& k) {
        k.places.insert(std::lower_bound(k.places.begin(), k.places.end(), place), place);
    };
    const auto use = [&](Kept& k) {
        k.used = store.generation;
        k.lasting = k.lasting || lasting;
        if (!k.picture)
            stretchInto(k, picture, src, size, op);
        return k.picture.get();
    };
    auto found = store.entries.find(key);
    if (found != store.entries.end())
        for (Kept& k : found->second)
            if (known(k))
                return use(k);
    sourceMap(target, target, picture.size(), cols, rows);
    if (found != store.entries.end())
        for (Kept& k : found->second)
            if (k.cols == cols && k.rows == rows) {
                addPlace(k);
                return use(k);
            }
    Kept k;
    k.cols = cols;
    k.rows = rows;
    addPlace(k);
    k.used = store.generation;
    k.lasting = lasting;
    store.entries[key].push_back(std::move(k));
    return nullptr;
}

// d[x] = op(d[x], row[cols[x]]): a stretched row combined as it is read.
template <RasterOp op>
void gatherCombine(quint32* __restrict d, const quint32* __restrict row, const int* cols, int n) {
    for (int x = 0; x < n; ++x)
        d[x] = apply<op>(d[x], row[cols[x]]);
}

template <RasterOp op>
void keptRows(quint32* bits, qsizetype stride, const QRect& visible, int top, int bottom,
              const KeptRuns& kept) {
    for (int y = top; y <= bottom; ++y) {
        quint32* d = bits + qsizetype(y) * stride + visible.left();
        const size_t stored = size_t(kept.rowOf[size_t(y - visible.top())]);
        const int end = kept.firstRun[stored + 1];
        for (int r = kept.firstRun[stored]; r < end; ++r) {
            const KeptRuns::Run& run = kept.runs[size_t(r)];
            if (run.pixels < 0)
                fillRow(d + run.x0, run.x1 - run.x0, Opaque);
            else
                combineRow<op>(d + run.x0, kept.pixels.data() + run.pixels, run.x1 - run.x0);
        }
    }
}

// A picture stretched in the pass: cols and rows map the visible part into it; with its
// runs, only what changes the canvas is read (first: first[] of firstColumns).
template <RasterOp op>
void stretchedRows(quint32* bits, qsizetype stride, const QRect& visible, int top, int bottom,
                   const QImage& source, const int* cols, const int* rows, const SourceRuns* runs,
                   const int* first) {
    const int w = visible.width(), h = visible.height();
    // A magnified picture repeats its rows: each is stretched once into this buffer, one
    // per thread, as bands are drawn side by side.
    thread_local std::vector<quint32> stretched;
    stretched.resize(size_t(w));
    int stretchedRow = -1;
    for (int y = top; y <= bottom; ++y) {
        quint32* d = bits + qsizetype(y) * stride + visible.left();
        const int j = y - visible.top(), r = rows[j];
        const quint32* s = sourceRow(source, r);
        const bool again = r == stretchedRow;
        const bool buffered = again || (j + 1 < h && rows[j + 1] == r);
        stretchedRow = buffered ? r : -1;
        const auto pixels = [&](int x0, int x1) {
            if (!buffered) {
                gatherCombine<op>(d + x0, s, cols + x0, x1 - x0);
                return;
            }
            if (!again)
                gatherRow(stretched.data() + x0, s, cols + x0, x1 - x0);
            combineRow<op>(d + x0, stretched.data() + x0, x1 - x0);
        };
        if (!runs) {
            pixels(0, w);
            continue;
        }
        for (int i = runs->firstRun[size_t(r)]; i < runs->firstRun[size_t(r) + 1]; ++i) {
            const RowRun& run = runs->runs[size_t(i)];
            const int x0 = first[run.x0], x1 = first[run.x1];
            if (x0 >= x1)
                continue;
            if (run.fill)
                fillRow(d + x0, x1 - x0, Opaque);
            else
                pixels(x0, x1);
        }
    }
}

// A kept picture ORed onto black over all of visible, written: its runs as they are, black
// between them.
void keptWrittenRows(quint32* bits, qsizetype stride, const QRect& visible, int top, int bottom,
                     const KeptRuns& kept) {
    const int w = visible.width();
    for (int y = top; y <= bottom; ++y) {
        quint32* d = bits + qsizetype(y) * stride + visible.left();
        const size_t stored = size_t(kept.rowOf[size_t(y - visible.top())]);
        const int end = kept.firstRun[stored + 1];
        int x = 0;
        for (int r = kept.firstRun[stored]; r < end; ++r) {
            const KeptRuns::Run& run = kept.runs[size_t(r)];
            fillRow(d + x, run.x0 - x, Opaque);
            if (run.pixels < 0)
                fillRow(d + run.x0, run.x1 - run.x0, Opaque);
            else
                writeRow(d + run.x0, kept.pixels.data() + run.pixels, run.x1 - run.x0);
            x = run.x1;
        }
        fillRow(d + x, w - x, Opaque);
    }
}

template <RasterOp op>
void ownSizeRows(quint32* bits, qsizetype stride, const QRect& visible, int top, int bottom,
                 const QImage& source, int sourceX, int sourceY) {
    for (int y = top; y <= bottom; ++y)
        combineRow<op>(bits + qsizetype(y) * stride + visible.left(),
                       sourceRow(source, sourceY + y - visible.top()) + sourceX, visible.width());
}

} // namespace

void sourceMap(const QRect& target, const QRect& visible, QSize picture, std::vector<int>& cols,
               std::vector<int>& rows) {
    cols.resize(size_t(visible.width()));
    rows.resize(size_t(visible.height()));
    const int sw = picture.width(), sh = picture.height();
    if (target.size() == picture) {
        for (int x = visible.left(); x <= visible.right(); ++x)
            cols[size_t(x - visible.left())] = x - target.left();
        for (int y = visible.top(); y <= visible.bottom(); ++y)
            rows[size_t(y - visible.top())] = y - target.top();
        return;
    }
    // The painter maps pixel centres back through the inverse of the target transform,
    // nudged by 1/65536 so that exact halves round the same way everywhere.
    QTransform forward;
    forward.translate(target.x(), target.y());
    forward.scale(qreal(target.width()) / sw, qreal(target.height()) / sh);
    QTransform nudge;
    nudge.translate(1.0 / 65536, 1.0 / 65536);
    const QTransform inv = (nudge * forward).inverted();
    const qreal m11 = inv.m11(), m12 = inv.m12(), m21 = inv.m21(), m22 = inv.m22();
    const qreal dx = inv.dx(), dy = inv.dy();
    // 16.16 fixed point stepped along the row, unless the numbers leave its range; then
    // floating point, floored per pixel.
    const qreal f1 = m11 * m11 + m21 * m21, f2 = m12 * m12 + m22 * m22;
    const bool fixed = inv.isAffine() && f1 < 1e4 && f2 < 1e4 && f1 > (1.0 / 65536) &&
                       f2 > (1.0 / 65536) && qAbs(dx) < 1e4 && qAbs(dy) < 1e4;
    const qreal cy0 = visible.top() + qreal(0.5);
    for (int x0 = visible.left(); x0 <= visible.right(); x0 += RunLength) {
        const qreal cx = x0 + qreal(0.5);
        const int end = std::min(visible.right() + 1, x0 + RunLength);
        int* out = cols.data() + (x0 - visible.left());
        if (fixed) {
            const int fdx = int(m11 * FixedScale);
            int fx = int((m21 * cy0 + m11 * cx + dx) * FixedScale);
            for (int x = x0; x < end; ++x, fx += fdx)
                *out++ = std::clamp(fx >> 16, 0, sw - 1);
        } else {
            qreal fx = m21 * cy0 + m11 * cx + dx;
            for (int x = x0; x < end; ++x, fx += m11)
                *out++ = std::clamp(qFloor(fx), 0, sw - 1);
        }
    }
    const qreal cx = visible.left() + qreal(0.5);
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const qreal cy = y + qreal(0.5);
        const int py = fixed ? int((m22 * cy + m12 * cx + dy) * FixedScale) >> 16
                             : qFloor(m22 * cy + m12 * cx + dy);
        rows[size_t(y - visible.top())] = std::clamp(py, 0, sh - 1);
    }
}

FigurePass::FigurePass(QImage& canvas) : m_canvas(canvas), m_bounds(canvas.rect()) {
    // A full view records some six hundred steps in some two hundred groups.
    m_steps.reserve(768);
    m_groups.reserve(256);
}

void FigurePass::clear(const QRect& rect) {
    Step step;
    step.kind = Kind::Clear;
    step.visible = rect & m_bounds;
    if (!step.visible.isEmpty())
        m_steps.push_back(std::move(step));
}

void FigurePass::beginGroup() {
    endGroup();
    Group g;
    g.first = g.end = m_steps.size();
    m_groups.push_back(g);
    m_inGroup = true;
}

void FigurePass::endGroup() {
    if (!m_inGroup)
        return;
    m_inGroup = false;
    m_groups.back().end = m_steps.size();
    if (m_groups.back().first == m_groups.back().end)
        m_groups.pop_back();
}

QRect FigurePass::blit(RasterOp op, const QImage& picture, const QRect& target, Keep keep) {
    if (picture.isNull() || target.isEmpty())
        return QRect();
    Step step;
    step.op = op;
    step.visible = target & m_bounds;
    if (step.visible.isEmpty())
        return QRect();
    step.source = readable(picture);
    if (target.size() == picture.size()) {
        step.sourceX = step.visible.left() - target.left();
        step.sourceY = step.visible.top() - target.top();
        if (step.visible == target)
            step.ident = quint64(picture.cacheKey());
    } else {
        static std::vector<int> cols, rows;
        const bool whole = keep != Keep::No && step.visible == target;
        if (whole)
            step.kept =
                keptStretch(picture, step.source, target, op, keep == Keep::Lasting, cols, rows);
        if (step.kept) {
            step.ident = step.kept->serial;
        } else {
            if (!whole)
                sourceMap(target, step.visible, picture.size(), cols, rows);
            step.cols = qsizetype(m_maps.size());
            m_maps.insert(m_maps.end(), cols.begin(), cols.end());
            step.rows = qsizetype(m_maps.size());
            m_maps.insert(m_maps.end(), rows.begin(), rows.end());
            step.runs = sourceRuns(picture, step.source, op);
            static std::vector<int> first;
            if (step.runs &&
                firstColumns(cols.data(), int(cols.size()), step.source.width(), first)) {
                step.first = qsizetype(m_maps.size());
                m_maps.insert(m_maps.end(), first.begin(), first.end());
            }
        }
    }
    step.lasting = keep == Keep::Lasting && step.ident != 0;
    const QRect visible = step.visible;
    m_steps.push_back(std::move(step));
    return visible;
}

namespace {

// What of `from` lies outside `cut`, in up to four rectangles added to out.
void subtractInto(const QRect& from, const QRect& cut, std::vector<QRect>& out) {
    const QRect both = from & cut;
    if (both.isEmpty()) {
        out.push_back(from);
        return;
    }
    if (from.top() < both.top())
        out.emplace_back(QPoint(from.left(), from.top()), QPoint(from.right(), both.top() - 1));
    if (from.left() < both.left())
        out.emplace_back(QPoint(from.left(), both.top()), QPoint(both.left() - 1, both.bottom()));
    if (both.right() < from.right())
        out.emplace_back(QPoint(both.right() + 1, both.top()), QPoint(from.right(), both.bottom()));
    if (both.bottom() < from.bottom())
        out.emplace_back(QPoint(from.left(), both.bottom() + 1),
                         QPoint(from.right(), from.bottom()));
}

// Rectangles listed by the bands of BandRows rows they meet, the bands counted from `top`:
// the indices of those meeting band b, in their own order, are order[first[b] ... first[b+1]).
struct ByBands {
    int top = 0;
    std::vector<int> first, order;
    int bandOf(int y) const { return (y - top) / BandRows; }
    int count() const { return int(first.size()) - 1; }

    template <class RectOf> ByBands(int top_, int bottom, int n, RectOf&& rectOf) : top(top_) {
        first.assign(size_t(bandOf(bottom)) + 2, 0);
        for (int i = 0; i < n; ++i)
            for (int b = bandOf(rectOf(i).top()); b <= bandOf(rectOf(i).bottom()); ++b)
                ++first[size_t(b) + 1];
        for (int b = 0; b < count(); ++b)
            first[size_t(b) + 1] += first[size_t(b)];
        order.resize(size_t(first.back()));
        std::vector<int> filled(first.begin(), first.end() - 1);
        for (int i = 0; i < n; ++i)
            for (int b = bandOf(rectOf(i).top()); b <= bandOf(rectOf(i).bottom()); ++b)
                order[size_t(filled[size_t(b)]++)] = i;
    }
};

} // namespace

bool FigurePass::groupKey(const Group& g, GroupKey& key) const {
    if (!g.keepable || g.end - g.first > size_t(GroupKey::Most))
        return false;
    key.count = int(g.end - g.first);
    key.size = g.bounds.size();
    for (size_t i = g.first; i < g.end; ++i) {
        const Step& s = m_steps[i];
        key.ids[i - g.first] = s.ident;
        key.rects[i - g.first] = s.visible.translated(-g.bounds.topLeft());
        key.ops[i - g.first] = s.op;
    }
    return true;
}

void FigurePass::useKeptGroups() {
    // The clears must all come first, for a kept group to stand for what was under it.
    size_t clears = 0;
    while (clears < m_steps.size() && m_steps[clears].kind == Kind::Clear)
        ++clears;
    for (size_t i = clears; i < m_steps.size(); ++i)
        if (m_steps[i].kind == Kind::Clear)
            return;
    if (m_groups.empty())
        return;
    // Pictures outside every group stand in the way of every group they meet.
    std::vector<QRect> loose;
    size_t next = clears;
    for (Group& g : m_groups) {
        for (; next < g.first; ++next)
            loose.push_back(m_steps[next].visible);
        next = g.end;
        g.keepable = true;
        for (size_t i = g.first; i < g.end; ++i) {
            g.bounds |= m_steps[i].visible;
            g.keepable = g.keepable && m_steps[i].ident != 0;
        }
    }
    for (; next < m_steps.size(); ++next)
        loose.push_back(m_steps[next].visible);
    std::vector<size_t> order(m_groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return m_groups[a].bounds.top() < m_groups[b].bounds.top();
    });
    for (size_t a = 0; a < order.size(); ++a) {
        Group& ga = m_groups[order[a]];
        for (size_t b = a + 1;
             b < order.size() && m_groups[order[b]].bounds.top() <= ga.bounds.bottom(); ++b)
            if (ga.bounds.intersects(m_groups[order[b]].bounds))
                ga.alone = m_groups[order[b]].alone = false;
        for (const QRect& r : loose)
            if (ga.bounds.intersects(r))
                ga.alone = false;
    }

    KeptStore& store = kept();
    std::vector<const KeptGroup*> found(m_groups.size(), nullptr);
    std::vector<QRect> written; // bounds of groups written whole, whatever lies under them
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group& g = m_groups[i];
        if (!g.alone)
            continue;
        GroupKey key;
        if (groupKey(g, key)) {
            const auto it = store.groups.find(key);
            if (it != store.groups.end()) {
                it->second.used = store.generation;
                found[i] = &it->second;
                written.push_back(g.bounds);
                continue;
            }
            g.capture = true;
        }
        // A group whose first picture is ORed over all of it, onto black: that picture may
        // simply be written there, whatever lies under it.
        Step& first = m_steps[g.first];
        if (first.kind == Kind::Blit && first.op == RasterOp::Or && first.visible == g.bounds &&
            (first.kept || first.cols < 0)) {
            first.write = true;
            written.push_back(g.bounds);
        }
    }
    if (written.empty())
        return;
    // What a group writes whole needs no clearing first: the clears keep only what lies
    // outside every such group. The groups are looked up by the bands of rows they meet.
    const ByBands bands(m_bounds.top(), m_bounds.bottom(), int(written.size()),
                        [&](int i) { return written[size_t(i)]; });
    std::vector<Step> steps;
    steps.reserve(m_steps.size());
    std::vector<QRect> parts, rest;
    for (size_t i = 0; i < clears; ++i) {
        const QRect c = m_steps[i].visible;
        parts.assign(1, c);
        // A group met in several bands is cut out again: that changes nothing.
        for (int b = bands.bandOf(c.top()); b <= bands.bandOf(c.bottom()) && !parts.empty(); ++b)
            for (int k = bands.first[size_t(b)]; k < bands.first[size_t(b) + 1]; ++k) {
                const QRect& w = written[size_t(bands.order[size_t(k)])];
                if (!w.intersects(c))
                    continue;
                rest.clear();
                for (const QRect& part : parts)
                    subtractInto(part, w, rest);
                parts.swap(rest);
            }
        for (const QRect& part : parts) {
            Step clear;
            clear.kind = Kind::Clear;
            clear.visible = part;
            steps.push_back(std::move(clear));
        }
    }
    next = clears;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group& g = m_groups[i];
        for (; next < g.first; ++next)
            steps.push_back(std::move(m_steps[next]));
        const size_t first = steps.size();
        if (found[i]) {
            Step copy;
            copy.kind = Kind::Copy;
            copy.visible = g.bounds;
            copy.copy = found[i]->pixels.get();
            steps.push_back(std::move(copy));
        } else {
            for (size_t j = g.first; j < g.end; ++j)
                steps.push_back(std::move(m_steps[j]));
        }
        next = g.end;
        g.first = first;
        g.end = steps.size();
    }
    for (; next < m_steps.size(); ++next)
        steps.push_back(std::move(m_steps[next]));
    m_steps = std::move(steps);
}

void FigurePass::captureGroups() {
    KeptStore& store = kept();
    for (const Group& g : m_groups) {
        GroupKey key;
        if (!g.capture || !groupKey(g, key))
            continue;
        const qint64 bytes = qint64(g.bounds.width()) * g.bounds.height() * 4;
        if (store.bytes + bytes > KeptLimit)
            store.drop(true);
        KeptGroup kg;
        kg.used = store.generation;
        kg.lasting = true;
        for (size_t i = g.first; i < g.end; ++i)
            kg.lasting = kg.lasting && m_steps[i].lasting;
        kg.count = qint64(g.bounds.width()) * g.bounds.height();
        kg.pixels.reset(new quint32[size_t(kg.count)]);
        for (int y = 0; y < g.bounds.height(); ++y)
            std::memcpy(kg.pixels.get() + size_t(y) * size_t(g.bounds.width()),
                        m_canvas.constScanLine(g.bounds.top() + y) + g.bounds.left() * 4,
                        size_t(g.bounds.width()) * 4);
        store.bytes += kg.bytes();
        store.groups.emplace(key, std::move(kg));
    }
}

void FigurePass::runRows(const Step& step, int top, int bottom, quint32* bits, qsizetype stride) {
    const int w = step.visible.width();
    if (step.kind == Kind::Clear) {
        for (int y = top; y <= bottom; ++y)
            fillRow(bits + qsizetype(y) * stride + step.visible.left(), w, Opaque);
        return;
    }
    if (step.kind == Kind::Copy) {
        for (int y = top; y <= bottom; ++y)
            std::memcpy(bits + qsizetype(y) * stride + step.visible.left(),
                        step.copy + qsizetype(y - step.visible.top()) * w, size_t(w) * 4);
        return;
    }
    const int* cols = step.cols >= 0 ? m_maps.data() + step.cols : nullptr;
    const int* rows = step.rows >= 0 ? m_maps.data() + step.rows : nullptr;
    const int* first = step.first >= 0 ? m_maps.data() + step.first : nullptr;
    if (step.write) {
        if (step.kept)
            keptWrittenRows(bits, stride, step.visible, top, bottom, *step.kept);
        else
            for (int y = top; y <= bottom; ++y)
                writeRow(bits + qsizetype(y) * stride + step.visible.left(),
                         sourceRow(step.source, step.sourceY + y - step.visible.top()) +
                             step.sourceX,
                         w);
        return;
    }
    const auto with = [&](auto op) {
        constexpr RasterOp o = decltype(op)::value;
        if (step.kept)
            keptRows<o>(bits, stride, step.visible, top, bottom, *step.kept);
        else if (cols)
            stretchedRows<o>(bits, stride, step.visible, top, bottom, step.source, cols, rows,
                             first ? step.runs.get() : nullptr, first);
        else
            ownSizeRows<o>(bits, stride, step.visible, top, bottom, step.source, step.sourceX,
                           step.sourceY);
    };
    switch (step.op) {
    case RasterOp::Or:
        with(std::integral_constant<RasterOp, RasterOp::Or>());
        break;
    case RasterOp::And:
        with(std::integral_constant<RasterOp, RasterOp::And>());
        break;
    case RasterOp::Xor:
        with(std::integral_constant<RasterOp, RasterOp::Xor>());
        break;
    }
}

void FigurePass::run() {
    endGroup();
    if (m_overBlack)
        useKeptGroups();
    if (!m_steps.empty()) {
        int top = m_bounds.bottom(), bottom = m_bounds.top();
        for (const Step& s : m_steps) {
            top = std::min(top, s.visible.top());
            bottom = std::max(bottom, s.visible.bottom());
        }
        // The steps of each band, in the order they were given.
        const ByBands bands(top, bottom, int(m_steps.size()),
                            [&](int i) { return m_steps[size_t(i)].visible; });
        quint32* bits = reinterpret_cast<quint32*>(m_canvas.bits());
        const qsizetype stride = m_canvas.bytesPerLine() / 4;
        const auto band = [&](int b) {
            const int y0 = top + b * BandRows, y1 = std::min(bottom, y0 + BandRows - 1);
            for (int k = bands.first[size_t(b)]; k < bands.first[size_t(b) + 1]; ++k) {
                const Step& s = m_steps[size_t(bands.order[size_t(k)])];
                runRows(s, std::max(y0, s.visible.top()), std::min(y1, s.visible.bottom()), bits,
                        stride);
            }
        };
        // Bands share no row, so they may be drawn side by side; that pays where pictures
        // are stretched over much of the screen, as in every frame of a move, and not where
        // little more than kept pixels are copied.
        qint64 work = 0;
        for (const Step& s : m_steps)
            if (s.kind == Kind::Blit)
                work += qint64(s.visible.width()) * s.visible.height();
        RunPiecesIf(work >= SharedWork, bands.count(), band);
    }
    if (m_overBlack)
        captureGroups();
    m_steps.clear();
    m_maps.clear();
    m_groups.clear();
    m_overBlack = false;
}

quint64 keptGeneration() {
    return kept().generation;
}

void beginKeptGeneration() {
    ++kept().generation;
}

void dropUnusedStretches() {
    kept().drop(true);
}

void clearKeptStretches() {
    kept().drop(false);
}

void forgetKeptExcept(const std::vector<qint64>& own) {
    KeptStore& store = kept();
    const auto isOwn = [&](qint64 picture) {
        return std::find(own.begin(), own.end(), picture) != own.end();
    };
    // What a kept group may stand for: the own pictures drawn at their size or kept stretched.
    std::unordered_set<quint64> ownIds(own.begin(), own.end());
    for (auto it = store.entries.begin(); it != store.entries.end();) {
        if (isOwn(it->first.picture)) {
            for (const Kept& k : it->second)
                if (k.picture)
                    ownIds.insert(k.picture->serial);
            ++it;
            continue;
        }
        for (const Kept& k : it->second)
            store.bytes -= k.bytes();
        it = store.entries.erase(it);
    }
    std::erase_if(store.groups, [&](const auto& g) {
        for (int i = 0; i < g.first.count; ++i)
            if (!ownIds.count(g.first.ids[size_t(i)])) {
                store.bytes -= g.second.bytes();
                return true;
            }
        return false;
    });
    std::erase_if(store.sources, [&](const auto& s) {
        if (isOwn(s.first.picture))
            return false;
        if (s.second)
            store.sourceBytes -= s.second->bytes();
        return true;
    });
}

qint64 keptStretchBytes() {
    return kept().bytes;
}

} // namespace orv
