#pragma once
// The rows a data set read, each in one block of one buffer, so that a table of a hundred
// thousand rows costs its text and a few bytes a row, and a cell becomes a string only when
// it is read.

#include <QByteArrayView>
#include <QtGlobal>
#include <cstring>
#include <vector>

namespace orv {

class RowBlocks {
public:
    // Empty, for rows of `columns` cells; storage is reserved once for the rows and the bytes
    // of text expected (what is reserved but never written costs no memory). Returns the rows
    // reserved for.
    size_t reset(int columns, qint64 expectedRows, qint64 expectedBytes);
    // Empty; the storage stays reserved, so the rows read next fill it without faulting in
    // new pages.
    void release();

    int columns() const { return m_cols; }
    int size() const { return int(m_rowids.size()); }
    qint64 rowid(int row) const { return m_rowids[size_t(row)]; }
    // A cell's stored UTF-8 text; valid until a row is added or changed.
    QByteArrayView cell(int row, int col) const;

    // A row of `columns` cells at the end; its number is size() - 1.
    void append(qint64 rowid, const std::vector<QByteArrayView>& cells);
    // New cells for a row, which may be its own: a new block, the old one left unused.
    void replace(int row, const std::vector<QByteArrayView>& cells);
    void erase(int row); // the rows behind it move up

private:
    int m_cols = 0;
    // A block: the width of the ends (2, or 4 in a row longer than 64 KB), the end of each
    // cell's text, then the cells' text back to back.
    std::vector<qint64> m_rowids;
    std::vector<size_t> m_blocks;
    std::vector<char> m_text;
};

inline QByteArrayView RowBlocks::cell(int row, int col) const {
    const char* block = m_text.data() + m_blocks[size_t(row)];
    const int width = block[0];
    const char* ends = block + 1;
    quint32 begin = 0, end = 0;
    if (width == 2) {
        quint16 b = 0, e = 0;
        if (col > 0)
            std::memcpy(&b, ends + 2 * (col - 1), 2);
        std::memcpy(&e, ends + 2 * col, 2);
        begin = b;
        end = e;
    } else {
        if (col > 0)
            std::memcpy(&begin, ends + 4 * (col - 1), 4);
        std::memcpy(&end, ends + 4 * col, 4);
    }
    return QByteArrayView(ends + width * m_cols + begin, qsizetype(end - begin));
}

} // namespace orv
