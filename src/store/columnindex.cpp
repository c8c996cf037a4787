#include "store/columnindex.h"

#include "store/textorder.h"

#include <QByteArray>
#include <QHash>
#include <QVarLengthArray>

namespace orv {

namespace {

// Text that case folding leaves as it is: digits, lower-case ASCII and the like.
bool foldsToItself(QByteArrayView utf8) {
    for (char c : utf8)
        if ((c & 0x80) || (c >= 'A' && c <= 'Z'))
            return false;
    return true;
}

// The folded UTF-8 of a cell: the cell itself, or its folded form in scratch.
QByteArrayView foldedKey(QByteArrayView cell, QByteArray& scratch) {
    if (foldsToItself(cell))
        return cell;
    scratch = foldCase(QString::fromUtf8(cell)).toUtf8();
    return scratch;
}

quint32 hashOf(QByteArrayView key) {
    return quint32(qHash(key, 0));
}

// Enough slots for `rows` rows at no more than half full.
size_t slotsFor(size_t rows) {
    size_t n = 16;
    while (n < rows * 2)
        n *= 2;
    return n;
}

} // namespace

ColumnIndex::ColumnIndex(const RowBlocks& rows, const std::vector<int>& view, int column,
                         size_t expected)
    : m_rows(&rows), m_view(&view), m_column(column), m_hashes(slotsFor(expected), 0),
      m_positions(m_hashes.size(), 0) {}

QByteArrayView ColumnIndex::cellAt(int pos) const {
    return m_rows->cell((*m_view)[size_t(pos)], m_column);
}

void ColumnIndex::grow() {
    std::vector<quint32> hashes(slotsFor(m_used + 1), 0);
    std::vector<quint32> positions(hashes.size(), 0);
    const size_t mask = hashes.size() - 1;
    for (size_t i = 0; i < m_hashes.size(); ++i)
        if (m_positions[i]) {
            size_t s = m_hashes[i] & mask;
            while (positions[s])
                s = (s + 1) & mask;
            hashes[s] = m_hashes[i];
            positions[s] = m_positions[i];
        }
    m_hashes = std::move(hashes);
    m_positions = std::move(positions);
}

bool ColumnIndex::add(int pos) {
    QByteArray scratch;
    const QByteArrayView key = foldedKey(cellAt(pos), scratch);
    const quint32 hash = hashOf(key);
    if (find(key, hash) >= 0) {
        m_duplicates = true;
        return false;
    }
    if ((m_used + 1) * 2 > m_hashes.size())
        grow();
    const size_t mask = m_hashes.size() - 1;
    size_t s = hash & mask;
    while (m_positions[s])
        s = (s + 1) & mask;
    m_hashes[s] = hash;
    m_positions[s] = quint32(pos) + 1;
    ++m_used;
    return true;
}

int ColumnIndex::find(QByteArrayView key, quint32 hash) const {
    const size_t mask = m_hashes.size() - 1;
    QByteArray scratch;
    for (size_t s = hash & mask; m_positions[s]; s = (s + 1) & mask) {
        if (m_hashes[s] != hash)
            continue;
        const int pos = int(m_positions[s]) - 1;
        if (foldedKey(cellAt(pos), scratch) == key)
            return pos;
    }
    return -1;
}

int ColumnIndex::find(const QString& value) const {
    // Identifiers are short digit strings: their key needs no allocation.
    QVarLengthArray<char, 64> plain;
    QByteArray folded;
    QByteArrayView key;
    bool simple = value.size() <= 64;
    for (QChar c : value) {
        if (!simple || c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z')) {
            simple = false;
            break;
        }
        plain.append(char(c.unicode()));
    }
    if (simple)
        key = QByteArrayView(plain.constData(), plain.size());
    else {
        folded = foldCase(value).toUtf8();
        key = folded;
    }
    return find(key, hashOf(key));
}

// The slot is freed by moving later slots of its run back.
void ColumnIndex::remove(int pos) {
    QByteArray scratch;
    const QByteArrayView key = foldedKey(cellAt(pos), scratch);
    const quint32 hash = hashOf(key);
    const size_t mask = m_hashes.size() - 1;
    size_t s = hash & mask;
    while (m_positions[s] && m_positions[s] != quint32(pos) + 1)
        s = (s + 1) & mask;
    if (m_positions[s]) {
        m_positions[s] = 0;
        --m_used;
        for (size_t next = (s + 1) & mask; m_positions[next]; next = (next + 1) & mask) {
            const size_t home = m_hashes[next] & mask;
            // The slot at next may fill the hole at s unless its home lies between them.
            if (((next - home) & mask) >= ((next - s) & mask)) {
                m_hashes[s] = m_hashes[next];
                m_positions[s] = m_positions[next];
                m_positions[next] = 0;
                s = next;
            }
        }
    }
    for (quint32& p : m_positions)
        if (p > quint32(pos) + 1)
            --p;
}

} // namespace orv
