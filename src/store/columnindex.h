#pragma once
// The lookup of a data set's column: each value, folded without regard to case, to the first
// position in the cursor order that holds it, so that a lookup costs the same in a table of
// three hundred rows and one of a hundred thousand.

#include "store/rowblocks.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

namespace orv {

// Open addressing over the rows' positions: a slot holds the key's hash and the position + 1
// (0: free); keys are compared against the stored text, never copied.
class ColumnIndex {
public:
    // Empty, over the rows in `view` (positions to rows), with room for `expected` rows.
    ColumnIndex(const RowBlocks& rows, const std::vector<int>& view, int column, size_t expected);

    // Adds the row at view position pos; false when an earlier position holds its value,
    // which stays the one found.
    bool add(int pos);
    // The first view position whose value equals `value` without regard to case, or -1.
    int find(const QString& value) const;
    // Takes the row at view position pos out, before it leaves the view; the positions behind
    // it move up.
    void remove(int pos);
    // Some value is held by more than one row.
    bool duplicates() const { return m_duplicates; }

private:
    QByteArrayView cellAt(int pos) const;
    int find(QByteArrayView key, quint32 hash) const;
    void grow();

    const RowBlocks* m_rows;
    const std::vector<int>* m_view;
    int m_column;
    std::vector<quint32> m_hashes;
    std::vector<quint32> m_positions;
    quint32 m_used = 0;
    bool m_duplicates = false;
};

} // namespace orv
