#include "raster/bands.h"

#include <QPoint>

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

} // namespace orv
