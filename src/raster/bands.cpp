/*
 * Cuts rectangles, joins rows of them and finds which tiles of a canvas differ from what the
 * screen shows. ShownTiles keeps one hash per tile between calls: markTiles picks the tiles a
 * change meets, differing hashes those and compares, and shownUncompared only drops their hashes.
 * Differing tiles are joined sideways while a row is built and downwards by RowsOfBands, which
 * gives the few ordered rectangles a QRegion is made from.
 */
#include "raster/bands.h"

#include <QPoint>
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

// The new row is dropped when it has the same stretches as the last one and lies right under it.
// With x 0 to 63 in rows 0 to 7 and again in 8 to 15, the first rectangle grows to 15 and stays
// the last row, so 16 to 23 can join too. Testing the first rectangle's edge is enough, as a row's
// rectangles share top and bottom. An empty row sets the count to 0, so nothing joins across it.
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

// The pieces never overlap: top and bottom take the full width, left and right only the rows of
// the cut. From 0..9 by 0..9, cutting 3..5 by 3..5 leaves 30, 9, 12 and 40 pixels, 91 in all. A
// cut covering everything adds nothing.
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

// A 64-bit hash of a tile's pixels, fed row by row. Each 64-bit word is mixed with a key that
// changes from word to word (the product of the halves of the two) and added to one of eight
// sums: a pixel changed or moved within the tile changes the hash.
class TileHash {
public:
    TileHash() {
#if defined(__SSE2__)
        for (int k = 0; k < 4; ++k) {
            m_lanes[k] = _mm_setzero_si128();
            // Register k holds the keys of words 2k and 2k + 1. Each pass of 64 bytes uses eight
            // words, so addRow moves every key on by eight steps.
            m_keys[k] = _mm_set_epi64x(qint64(Key + quint64(2 * k + 1) * Step),
                                       qint64(Key + quint64(2 * k) * Step));
        }
#endif
    }
    void addRow(const uchar* row, int bytes) {
        int i = 0;
#if defined(__SSE2__)
        const __m128i step = _mm_set1_epi64x(qint64(8 * Step));
        for (; i + 64 <= bytes; i += 64)
            for (int k = 0; k < 4; ++k) {
                const __m128i d =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 16 * k));
                const __m128i dk = _mm_xor_si128(d, m_keys[k]);
                const __m128i product = _mm_mul_epu32(dk, _mm_shuffle_epi32(dk, 0x31));
                // The word is added beside the product, because a zero half would make the product
                // 0 and hide the other half.
                m_lanes[k] = _mm_add_epi64(m_lanes[k], _mm_add_epi64(product, d));
                m_keys[k] = _mm_add_epi64(m_keys[k], step);
            }
#endif
        // The rest a word at a time, the last odd pixel alone.
        for (; i < bytes; i += 8, ++m_word) {
            // Zeroed first, so that when 4 bytes are left the upper half is defined. A tile 3
            // pixels wide gives 12 bytes: one full word, then one half filled.
            quint64 d = 0;
            std::memcpy(&d, row + i, size_t(std::min(8, bytes - i)));
            const quint64 dk = d ^ (Key + m_word * Step);
            m_sums[m_word % 8] += (dk & 0xffffffffu) * (dk >> 32) + d;
        }
    }
    quint64 finish(const QRect& tile) const {
        quint64 sums[8];
        std::copy(std::begin(m_sums), std::end(m_sums), sums);
#if defined(__SSE2__)
        alignas(16) quint64 lanes[8];
        for (int k = 0; k < 4; ++k)
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 2 * k), m_lanes[k]);
        for (int k = 0; k < 8; ++k)
            sums[k] += lanes[k];
#endif
        // The size starts the hash, so tiles of different sizes start from different values.
        quint64 h = Step ^ (quint64(tile.width()) << 32 | quint64(tile.height()));
        for (const quint64 a : sums) {
            h = (h ^ a) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        return h ? h : 1; // 0 stands for a tile not known
    }

private:
    static constexpr quint64 Key = 0xbe4ba423396cfeb8ull, Step = 0x9E3779B97F4A7C15ull;
#if defined(__SSE2__)
    __m128i m_lanes[4], m_keys[4];
#endif
    quint64 m_sums[8] = {};
    // Runs on from row to row, so equal words in different rows get different keys.
    quint64 m_word = 0;
};

} // namespace

void ShownTiles::markTiles(const QImage& canvas, const QRegion& changed) {
    // forget() empties the hashes and so comes here as a new size does. The counts round up: a
    // canvas 130 by 20 has 3 columns and 3 rows. finish() never returns 0, so each tile counts as
    // differing until it is hashed.
    if (canvas.size() != m_size || m_hashes.empty()) {
        m_size = canvas.size();
        m_columns = (m_size.width() + Width - 1) / Width;
        m_rows = (m_size.height() + Rows - 1) / Rows;
        m_hashes.assign(size_t(m_columns) * size_t(m_rows), 0);
    }
    m_marked.assign(m_hashes.size(), 0);
    for (const QRect& c : changed) {
        // Clipping to the canvas keeps the tile indices inside m_marked. Columns 60 to 70 mark
        // tiles 0 and 1.
        const QRect r = c & canvas.rect();
        if (r.isEmpty())
            continue;
        for (int ty = r.top() / Rows; ty <= r.bottom() / Rows; ++ty)
            for (int tx = r.left() / Width; tx <= r.right() / Width; ++tx)
                m_marked[size_t(ty) * size_t(m_columns) + size_t(tx)] = 1;
    }
}

// A hash covers its whole tile, but only the part inside `changed` is returned. Callers must
// therefore list every pixel altered since the last call, or one beside the listed area is
// recorded as shown without being copied.
QRegion ShownTiles::differing(const QImage& canvas, const QRegion& changed) {
    markTiles(canvas, changed);
    std::vector<QRect> tiles;
    RowsOfBands rows(tiles);
    std::vector<int> columns;
    std::vector<TileHash> hashes;
    for (int ty = 0; ty < m_rows; ++ty) {
        const size_t first = size_t(ty) * size_t(m_columns);
        columns.clear();
        for (int tx = 0; tx < m_columns; ++tx)
            if (m_marked[first + size_t(tx)])
                columns.push_back(tx);
        if (columns.empty())
            continue;
        // The marked tiles of a row of them hashed together, a row of pixels at a time, so
        // the canvas is read in the order it lies in memory.
        hashes.assign(columns.size(), TileHash());
        const QRect band = QRect(0, ty * Rows, m_size.width(), Rows) & canvas.rect();
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const uchar* row = canvas.constScanLine(y);
            for (size_t j = 0; j < columns.size(); ++j) {
                const int left = columns[j] * Width;
                // Pixels are taken as 4 bytes each. The last column may be narrower: 2 pixels on a
                // canvas 130 wide.
                hashes[j].addRow(row + left * 4, std::min(Width, m_size.width() - left) * 4);
            }
        }
        rows.beginRow();
        for (size_t j = 0; j < columns.size(); ++j) {
            const QRect tile = QRect(columns[j] * Width, band.top(), Width, band.height()) & band;
            quint64& shown = m_hashes[first + size_t(columns[j])];
            const quint64 now = hashes[j].finish(tile);
            if (now == shown)
                continue;
            shown = now;
            // rowSize() makes sure that the last rectangle belongs to this row and not to the one
            // above. Tiles 0 and 1 become one stretch, 0 to 127.
            if (rows.rowSize() > 0 && tiles.back().right() + 1 == tile.left())
                tiles.back().setRight(tile.right());
            else
                tiles.push_back(tile);
        }
        rows.endRow();
    }
    QRegion differ;
    // setRects needs rectangles in row order that do not overlap or touch sideways, with equal
    // heights within a row; the loops above deliver them so.
    differ.setRects(tiles.data(), int(tiles.size()));
    return differ & changed;
}

// Storing 0 spares the hashing; the next differing() that meets these tiles reports them whatever
// they hold.
void ShownTiles::shownUncompared(const QImage& canvas, const QRegion& changed) {
    markTiles(canvas, changed);
    for (size_t i = 0; i < m_marked.size(); ++i)
        if (m_marked[i])
            m_hashes[i] = 0;
}

} // namespace orv
