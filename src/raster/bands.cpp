#include "raster/bands.h"

#include <QPoint>

namespace orv {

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
