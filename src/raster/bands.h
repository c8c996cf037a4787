#pragma once
// Rectangles listed by the bands of rows they meet, rectangles cut out of others, and which
// tiles of the screen still show what a canvas holds.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <vector>

namespace orv {

// Rows of the canvas that stay in the cache while the pictures over them are combined.
constexpr int BandRows = 32;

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

// Rectangles appended to `rects` one row of bands at a time, each row's rectangles as tall as
// the row: a row with the same stretches as the row right above it only makes that row taller.
class RowsOfBands {
public:
    explicit RowsOfBands(std::vector<QRect>& rects) : m_rects(rects) {}
    void beginRow() { m_start = m_rects.size(); }
    void endRow();
    size_t rowSize() const { return m_rects.size() - m_start; }

private:
    std::vector<QRect>& m_rects;
    size_t m_start = 0, m_lastStart = 0, m_lastCount = 0;
};

// What of `from` lies outside `cut`, in up to four rectangles added to out.
void subtractInto(const QRect& from, const QRect& cut, std::vector<QRect>& out);

// What the screen shows of a canvas, tile by tile, as a hash of each tile's pixels: a
// change that leaves a tile's pixels as they were need not be copied to the screen again
// (a view redrawn as it was, a menu closed over the view it covered).
class ShownTiles {
public:
    static constexpr int Width = 64, Rows = 8;

    // The part of `changed` whose tiles differ from what the screen shows of them; the
    // screen is then taken to show the canvas there.
    QRegion differing(const QImage& canvas, const QRegion& changed);
    // The screen shows `changed` of the canvas, its pixels not compared.
    void shownUncompared(const QImage& canvas, const QRegion& changed);
    // The screen shows something else than any earlier canvas.
    void forget() { m_hashes.clear(); }

private:
    // Marks the tiles `changed` meets; the hashes of a canvas of a new size are all unknown.
    void markTiles(const QImage& canvas, const QRegion& changed);

    QSize m_size;
    int m_columns = 0, m_rows = 0;
    std::vector<quint64> m_hashes; // 0: not known
    std::vector<quint8> m_marked;  // the tiles of one call
};

} // namespace orv
