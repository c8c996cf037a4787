#include "shell/rasterblit.h"

#include <QHash>
#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <memory>
#include <unordered_map>

namespace orv {

namespace {

constexpr quint32 Opaque = 0xff000000u;
// The painter steps through a row in runs of this many pixels, starting each run afresh.
constexpr int RunLength = 2048;
constexpr double FixedScale = 65536;
// Kept pictures beyond this are dropped unless the figure being drawn uses them.
constexpr qint64 KeptLimit = qint64(96) << 20;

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

// Stretching and combining in one pass, for sizes that are not kept.
template <RasterOp op>
void gatherRow(quint32* __restrict d, const quint32* __restrict s, const int* __restrict cols,
               int n) {
    for (int i = 0; i < n; ++i)
        d[i] = apply<op>(d[i], s[cols[i]]);
}

void fillRow(quint32* d, int n, quint32 value) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j)
            d[i + j] = value;
    for (; i < n; ++i)
        d[i] = value;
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

struct Kept {
    std::vector<int> cols, rows;
    std::unique_ptr<quint32[]> pixels;
    quint64 used = 0;
    qint64 bytes() const { return qint64(cols.size()) * qint64(rows.size()) * 4; }
};

struct KeptKey {
    qint64 picture;
    int w, h;
    bool operator==(const KeptKey&) const = default;
};

struct KeptKeyHash {
    size_t operator()(const KeptKey& k) const { return qHashMulti(0, k.picture, k.w, k.h); }
};

struct KeptStore {
    // A picture may be read in more than one way at one size when the painter's rounding
    // differs between places; each way is kept on its own.
    std::unordered_map<KeptKey, std::vector<Kept>, KeptKeyHash> entries;
    qint64 bytes = 0;
    quint64 generation = 1;

    void drop(bool keepCurrent) {
        for (auto it = entries.begin(); it != entries.end();) {
            auto& ways = it->second;
            std::erase_if(ways, [&](const Kept& k) {
                const bool gone = !keepCurrent || k.used != generation;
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

const Kept& keptStretch(const QImage& picture, const QImage& src, QSize size,
                        const std::vector<int>& cols, const std::vector<int>& rows) {
    KeptStore& store = kept();
    const KeptKey key{picture.cacheKey(), size.width(), size.height()};
    if (auto it = store.entries.find(key); it != store.entries.end())
        for (Kept& k : it->second)
            if (k.cols == cols && k.rows == rows) {
                k.used = store.generation;
                return k;
            }
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (store.bytes + bytes > KeptLimit)
        store.drop(true);
    Kept k;
    k.cols = cols;
    k.rows = rows;
    k.used = store.generation;
    k.pixels.reset(new quint32[size_t(size.width()) * size_t(size.height())]);
    for (int y = 0; y < size.height(); ++y) {
        const quint32* s = sourceRow(src, rows[size_t(y)]);
        quint32* d = k.pixels.get() + qsizetype(y) * size.width();
        for (int x = 0; x < size.width(); ++x)
            d[x] = s[cols[size_t(x)]];
    }
    store.bytes += bytes;
    auto& ways = store.entries[key];
    ways.push_back(std::move(k));
    return ways.back();
}

template <RasterOp op>
void blitWith(PixelCanvas& c, const QImage& picture, const QRect& target, const QRect& visible,
              bool keep) {
    const QImage src = readable(picture);
    const int w = visible.width(), h = visible.height();
    quint32* dst = c.bits + qsizetype(visible.top()) * c.stride + visible.left();
    if (target.size() == picture.size()) {
        const int x0 = visible.left() - target.left(), y0 = visible.top() - target.top();
        for (int y = 0; y < h; ++y)
            combineRow<op>(dst + y * c.stride, sourceRow(src, y0 + y) + x0, w);
        return;
    }
    // One thread draws; the maps are reused from picture to picture.
    static std::vector<int> cols, rows;
    sourceMap(target, visible, picture.size(), cols, rows);
    if (keep && visible == target) {
        const Kept& k = keptStretch(picture, src, target.size(), cols, rows);
        for (int y = 0; y < h; ++y)
            combineRow<op>(dst + y * c.stride, k.pixels.get() + qsizetype(y) * w, w);
        return;
    }
    for (int y = 0; y < h; ++y)
        gatherRow<op>(dst + y * c.stride, sourceRow(src, rows[size_t(y)]), cols.data(), w);
}

} // namespace

PixelCanvas::PixelCanvas(QImage& canvas)
    : bits(reinterpret_cast<quint32*>(canvas.bits())), stride(canvas.bytesPerLine() / 4),
      bounds(canvas.rect()) {}

void sourceMap(const QRect& target, const QRect& visible, QSize picture, std::vector<int>& cols,
               std::vector<int>& rows) {
    cols.clear();
    rows.clear();
    const int sw = picture.width(), sh = picture.height();
    if (target.size() == picture) {
        for (int x = visible.left(); x <= visible.right(); ++x)
            cols.push_back(x - target.left());
        for (int y = visible.top(); y <= visible.bottom(); ++y)
            rows.push_back(y - target.top());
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
        if (fixed) {
            const int fdx = int(m11 * FixedScale);
            int fx = int((m21 * cy0 + m11 * cx + dx) * FixedScale);
            for (int x = x0; x < end; ++x, fx += fdx)
                cols.push_back(std::clamp(fx >> 16, 0, sw - 1));
        } else {
            qreal fx = m21 * cy0 + m11 * cx + dx;
            for (int x = x0; x < end; ++x, fx += m11)
                cols.push_back(std::clamp(qFloor(fx), 0, sw - 1));
        }
    }
    const qreal cx = visible.left() + qreal(0.5);
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const qreal cy = y + qreal(0.5);
        const int py = fixed ? int((m22 * cy + m12 * cx + dy) * FixedScale) >> 16
                             : qFloor(m22 * cy + m12 * cx + dy);
        rows.push_back(std::clamp(py, 0, sh - 1));
    }
}

QRect blitPicture(PixelCanvas& canvas, RasterOp op, const QImage& picture, const QRect& target,
                  bool keep) {
    if (picture.isNull() || target.isEmpty())
        return QRect();
    const QRect visible = target & canvas.bounds;
    if (visible.isEmpty())
        return QRect();
    switch (op) {
    case RasterOp::Or:
        blitWith<RasterOp::Or>(canvas, picture, target, visible, keep);
        break;
    case RasterOp::And:
        blitWith<RasterOp::And>(canvas, picture, target, visible, keep);
        break;
    case RasterOp::Xor:
        blitWith<RasterOp::Xor>(canvas, picture, target, visible, keep);
        break;
    }
    return visible;
}

void fillBlack(PixelCanvas& canvas, const QRect& rect) {
    const QRect r = rect & canvas.bounds;
    for (int y = r.top(); y <= r.bottom(); ++y)
        fillRow(canvas.bits + qsizetype(y) * canvas.stride + r.left(), r.width(), Opaque);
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

} // namespace orv
