#include "raster/sourcemap.h"

#include <QTransform>
#include <QtMath>
#include <algorithm>

namespace orv {

namespace {

// The painter steps through a row in runs of this many pixels, starting each run afresh.
constexpr int RunLength = 2048;
constexpr double FixedScale = 65536;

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

} // namespace orv
