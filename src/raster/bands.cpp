#include "raster/bands.h"

#include <QPoint>
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

void RowsOfBands::endRow() {
    const size_t count = m_rects.size() - m_start;
    bool same = count > 0 && count == m_lastCount &&
                m_rects[m_lastStart].bottom() + 1 == m_rects[m_start].top();
    for (size_t i = 0; same && i < count; ++i)
        same = m_rects[m_start + i].left() == m_rects[m_lastStart + i].left() &&
               m_rects[m_start + i].right() == m_rects[m_lastStart + i].right();
    if (same) {
        for (size_t i = 0; i < count; ++i)
            m_rects[m_lastStart + i].setBottom(m_rects[m_start + i].bottom());
        m_rects.resize(m_start);
    } else {
        m_lastStart = m_start;
        m_lastCount = count;
    }
}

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

namespace {

// A 64-bit hash of the pixels of `r`. Each word of a row is mixed with a key that depends on
// its place (the product of the halves of the two) and added to one of four sums, which fold
// into the hash row by row: a pixel changed or moved within the tile changes the hash.
quint64 tileHash(const QImage& canvas, const QRect& r) {
    constexpr quint64 Key[4] = {0xbe4ba423396cfeb8ull, 0x1cad21f72c81017cull, 0xdb979083e96dd4deull,
                                0x1f67b3b7a4a44072ull};
    constexpr quint64 Step = 0x9E3779B97F4A7C15ull; // the key's change from word to word
    const int bytes = r.width() * 4;
    quint64 acc[4] = {1, 2, 3, 4};
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* row = canvas.constScanLine(y) + r.left() * 4;
        quint64 sums[4] = {0, 0, 0, 0};
        int i = 0;
#if defined(__SSE2__)
        // Two words at a time, 32 bytes a step.
        __m128i lanes[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
        __m128i keys[2] = {_mm_set_epi64x(qint64(Key[1] + Step), qint64(Key[0])),
                           _mm_set_epi64x(qint64(Key[3] + 3 * Step), qint64(Key[2] + 2 * Step))};
        const __m128i step = _mm_set1_epi64x(qint64(4 * Step));
        for (; i + 32 <= bytes; i += 32)
            for (int k = 0; k < 2; ++k) {
                const __m128i d =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 16 * k));
                const __m128i dk = _mm_xor_si128(d, keys[k]);
                const __m128i product = _mm_mul_epu32(dk, _mm_shuffle_epi32(dk, 0x31));
                lanes[k] = _mm_add_epi64(lanes[k], _mm_add_epi64(product, d));
                keys[k] = _mm_add_epi64(keys[k], step);
            }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), lanes[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 2), lanes[1]);
#endif
        for (; i + 4 <= bytes; i += 4) {
            const int word = i / 8, k = word % 4;
            quint64 d = 0;
            std::memcpy(&d, row + i, i + 8 <= bytes ? 8 : 4);
            const quint64 dk = d ^ (Key[k] + quint64(word) * Step);
            sums[k] += (dk & 0xffffffffu) * (dk >> 32) + d;
            if (i + 8 <= bytes)
                i += 4;
        }
        for (int k = 0; k < 4; ++k)
            acc[k] = acc[k] * Step + sums[k];
    }
    quint64 h = Step ^ quint64(bytes);
    for (const quint64 a : acc) {
        h = (h ^ a) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h ? h : 1; // 0 stands for a tile not known
}

} // namespace

void ShownTiles::fit(QSize canvas) {
    if (canvas == m_size && !m_hashes.empty())
        return;
    m_size = canvas;
    m_columns = (canvas.width() + Width - 1) / Width;
    const int rows = (canvas.height() + Rows - 1) / Rows;
    m_hashes.assign(size_t(m_columns) * size_t(std::max(rows, 0)), 0);
}

template <class Each>
void ShownTiles::eachTile(const QImage& canvas, const QRegion& changed, Each&& each) {
    fit(canvas.size());
    m_marked.assign(m_hashes.size(), 0);
    for (const QRect& c : changed) {
        const QRect r = c & canvas.rect();
        if (r.isEmpty())
            continue;
        for (int ty = r.top() / Rows; ty <= r.bottom() / Rows; ++ty)
            for (int tx = r.left() / Width; tx <= r.right() / Width; ++tx)
                m_marked[size_t(ty) * size_t(m_columns) + size_t(tx)] = 1;
    }
    // By rows of tiles, so the tiles come in the order a region keeps its rectangles.
    for (size_t i = 0; i < m_marked.size(); ++i)
        if (m_marked[i]) {
            const int tx = int(i % size_t(m_columns)), ty = int(i / size_t(m_columns));
            each(m_hashes[i], QRect(tx * Width, ty * Rows, Width, Rows) & canvas.rect());
        }
}

QRegion ShownTiles::differing(const QImage& canvas, const QRegion& changed) {
    std::vector<QRect> tiles;
    RowsOfBands rows(tiles);
    int rowTop = -1;
    eachTile(canvas, changed, [&](quint64& shown, const QRect& tile) {
        const quint64 now = tileHash(canvas, tile);
        if (now == shown)
            return;
        shown = now;
        if (tile.top() != rowTop) {
            if (rowTop >= 0)
                rows.endRow();
            rows.beginRow();
            rowTop = tile.top();
        }
        if (rows.rowSize() > 0 && tiles.back().right() + 1 == tile.left())
            tiles.back().setRight(tile.right());
        else
            tiles.push_back(tile);
    });
    if (rowTop >= 0)
        rows.endRow();
    QRegion differ;
    differ.setRects(tiles.data(), int(tiles.size()));
    return differ & changed;
}

void ShownTiles::shownUncompared(const QImage& canvas, const QRegion& changed) {
    eachTile(canvas, changed, [](quint64& shown, const QRect&) { shown = 0; });
}

} // namespace orv
