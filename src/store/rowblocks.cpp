#include "store/rowblocks.h"

#include <QByteArray>
#include <algorithm>

namespace orv {

namespace {

// Bounds of what a table's counts may make the store reserve: a file may claim anything.
constexpr qint64 MostRowsReserved = qint64(1) << 26;
constexpr qint64 MostBytesReserved = qint64(1) << 30;

} // namespace

size_t RowBlocks::reset(int columns, qint64 expectedRows, qint64 expectedBytes) {
    m_cols = columns;
    const size_t rows = size_t(std::clamp<qint64>(expectedRows, 0, MostRowsReserved));
    m_rowids.clear();
    m_blocks.clear();
    m_text.clear();
    m_rowids.reserve(rows);
    m_blocks.reserve(rows);
    m_text.reserve(size_t(
        std::clamp<qint64>(expectedBytes + qint64(rows) * 4 * m_cols, 0, MostBytesReserved)));
    return rows;
}

void RowBlocks::release() {
    m_rowids.clear();
    m_blocks.clear();
    m_text.clear();
}

void RowBlocks::append(qint64 rowid, const std::vector<QByteArrayView>& cells) {
    size_t text = 0;
    for (QByteArrayView c : cells)
        text += size_t(c.size());
    // The ends take two bytes each unless the row's text is longer than two bytes can count.
    const int width = text > 0xffff ? 4 : 2;
    const size_t block = m_text.size();
    m_text.resize(block + 1 + size_t(width * m_cols) + text);
    char* out = m_text.data() + block;
    out[0] = char(width);
    char* ends = out + 1;
    char* chars = ends + width * m_cols;
    quint32 end = 0;
    for (int i = 0; i < m_cols; ++i) {
        const QByteArrayView c = cells[size_t(i)];
        if (!c.isEmpty())
            std::memcpy(chars + end, c.data(), size_t(c.size()));
        end += quint32(c.size());
        if (width == 2) {
            const quint16 e = quint16(end);
            std::memcpy(ends + 2 * i, &e, 2);
        } else {
            std::memcpy(ends + 4 * i, &end, 4);
        }
    }
    m_rowids.push_back(rowid);
    m_blocks.push_back(block);
}

void RowBlocks::replace(int row, const std::vector<QByteArrayView>& cells) {
    // The cells may point into the buffer the new block grows.
    std::vector<QByteArray> copies(cells.size());
    std::vector<QByteArrayView> kept(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        kept[i] = copies[i] = cells[i].toByteArray();
    append(m_rowids[size_t(row)], kept);
    m_rowids.pop_back();
    m_blocks[size_t(row)] = m_blocks.back();
    m_blocks.pop_back();
}

void RowBlocks::erase(int row) {
    m_rowids.erase(m_rowids.begin() + row);
    m_blocks.erase(m_blocks.begin() + row);
}

} // namespace orv
