/*
 * Draws rows of text straight onto a scroll area's viewport and turns keys and mouse into a
 * current row or a new column width. The scroll bars hold the scroll state: the vertical one
 * counts rows, its value being the top row, the horizontal one counts pixels. updateScrollBars()
 * refits their ranges, which must be right before a value is set, since a scroll bar clamps it.
 * Nothing here watches the source, so rowsChanged() has to be called when its rows change.
 */
#include "widgets/recordgrid.h"

#include "widgets/guard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace orv {

namespace {
const QColor LineColour(192, 192, 192);
constexpr int CellPadding = 3;
constexpr int GripWidth = 3; // how near a column's right line the mouse takes it
// More than twice GripWidth, so a column dragged this narrow keeps its grip apart from its
// neighbour's: lines at 100 and 108 take 97 to 103 and 105 to 111.
constexpr int NarrowestColumn = 8;
} // namespace

RecordGrid::RecordGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button down too, or the cursor would not change over a column
    // line.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Only the pointer is kept, and painting reads through it: the source must live until another one
// or null is set.
void RecordGrid::setSource(const GridSource* source) {
    m_source = source;
    rowsChanged();
}

void RecordGrid::setColumns(std::vector<Column> columns) {
    m_columns = std::move(columns);
    updateScrollBars();
    viewport()->update();
}

int RecordGrid::rowCount() const {
    return m_source ? m_source->rowCount() : 0;
}

void RecordGrid::rowsChanged() {
    m_current = rowCount() > 0 ? 0 : -1;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

int RecordGrid::rowHeight() const {
    return fontMetrics().height() + 4;
}

int RecordGrid::rowsInSight() const {
    // At least 1 even in a viewport lower than a row, so that the page keys still move.
    return std::max(1, viewport()->height() / rowHeight());
}

int RecordGrid::topRow() const {
    return verticalScrollBar()->value();
}

int RecordGrid::columnsWidth() const {
    int w = 0;
    for (const Column& c : m_columns)
        if (c.visible)
            w += c.width;
    return w;
}

void RecordGrid::updateScrollBars() {
    const int rows = rowCount(), sight = rowsInSight();
    // The value is the top row, so 25 rows with 10 in sight give 0 to 15, and 15 shows rows 15 to
    // 24.
    verticalScrollBar()->setRange(0, std::max(0, rows - sight));
    verticalScrollBar()->setPageStep(sight);
    verticalScrollBar()->setSingleStep(1);
    const int wide = indicatorWidth() + columnsWidth();
    horizontalScrollBar()->setRange(0, std::max(0, wide - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(8);
}

void RecordGrid::setCurrentRow(int row) {
    const int rows = rowCount();
    // The empty case comes first because std::clamp needs its low bound not above its high one,
    // and with no rows that would be 0 and -1.
    m_current = rows == 0 ? -1 : std::clamp(row, 0, rows - 1);
    ensureVisible(m_current);
    viewport()->update();
}

// Scrolls no further than needed: with 10 rows in sight from row 0, row 12 makes row 3 the top
// one, and 12 becomes the last whole row.
void RecordGrid::ensureVisible(int row) {
    if (row < 0)
        return;
    const int top = topRow(), sight = rowsInSight();
    if (row < top)
        verticalScrollBar()->setValue(row);
    else if (row >= top + sight)
        verticalScrollBar()->setValue(row - sight + 1);
}

int RecordGrid::rowAt(int y) const {
    // Division rounds towards zero, so a y just above the viewport would otherwise count as the
    // top row.
    if (y < 0)
        return -1;
    const int row = topRow() + y / rowHeight();
    return row < rowCount() ? row : -1;
}

int RecordGrid::borderAt(int x) const {
    // Column lines are summed in viewport pixels: unscrolled columns of 100 and 50 end at 112 and
    // 162, and x 110 takes the first.
    int right = indicatorWidth() - horizontalScrollBar()->value();
    for (int i = 0; i < columnCount(); ++i) {
        if (!m_columns[size_t(i)].visible)
            continue;
        right += m_columns[size_t(i)].width;
        if (std::abs(x - right) <= GripWidth)
            return i;
    }
    return -1;
}

void RecordGrid::paintEvent(QPaintEvent*) {
    guarded([this] {
        QPainter p(viewport());
        const int rh = rowHeight(), rows = rowCount(), iw = indicatorWidth();
        const int shift = horizontalScrollBar()->value();
        const QPalette& pal = palette();
        // Tests where a row starts, so one only partly in sight at the bottom is painted as well.
        for (int i = 0, row = topRow(); row < rows && i * rh < viewport()->height(); ++i, ++row) {
            const int y = i * rh;
            const bool current = row == m_current;
            int x = iw - shift;
            for (int c = 0; c < columnCount(); ++c) {
                const Column& col = m_columns[size_t(c)];
                if (!col.visible)
                    continue;
                const QRect cell(x, y, col.width, rh);
                x += col.width;
                if (cell.right() < iw)
                    continue;
                if (current)
                    p.fillRect(cell, pal.brush(QPalette::Highlight));
                p.setPen(current                ? pal.color(QPalette::HighlightedText)
                         : col.colour.isValid() ? col.colour
                                                : pal.color(QPalette::Text));
                // Keeps the text off the cell's right and bottom lines and out of the indicator's
                // strip; clipping goes off again before the lines are drawn.
                p.setClipRect(
                    cell.adjusted(0, 0, -1, -1)
                        .intersected(QRect(iw, 0, viewport()->width() - iw, viewport()->height())));
                // A text wider than its cell ends with "…", so it is seen to go on.
                const QRect inner = cell.adjusted(CellPadding, 0, -CellPadding, 0);
                p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           fontMetrics().elidedText(m_source->cellText(row, c), Qt::ElideRight,
                                                    inner.width()));
                p.setClipping(false);
                p.setPen(LineColour);
                if (cell.right() >= iw)
                    p.drawLine(cell.right(), y, cell.right(), y + rh - 1);
                p.drawLine(std::max(cell.left(), iw), y + rh - 1, cell.right(), y + rh - 1);
            }
            // The row indicator stays in place when the columns scroll sideways.
            const QRect ind(0, y, iw, rh);
            // Painted after the cells, as the highlight of a column scrolled partly under the
            // indicator is filled unclipped and reaches into it.
            p.fillRect(ind, pal.brush(QPalette::Button));
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(ind.right(), y, ind.right(), y + rh - 1);
            p.drawLine(0, y + rh - 1, ind.right(), y + rh - 1);
            if (current) {
                const int cy = y + rh / 2;
                const QPoint arrow[3] = {{3, cy - 4}, {3, cy + 4}, {8, cy}};
                p.setPen(Qt::NoPen);
                p.setBrush(pal.color(QPalette::ButtonText));
                p.drawPolygon(arrow, 3);
                p.setBrush(Qt::NoBrush);
            }
        }
    });
}

void RecordGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    guarded([this] {
        // Ranges first: ensureVisible() could not scroll past an outdated maximum.
        updateScrollBars();
        ensureVisible(m_current);
    });
}

void RecordGrid::scrollContentsBy(int, int) {
    // Repaints everything instead of shifting pixels, since the indicator stays put sideways and a
    // vertical step is a row, not a pixel.
    viewport()->update();
}

void RecordGrid::keyPressEvent(QKeyEvent* e) {
    const int sight = rowsInSight();
    int target;
    switch (e->key()) {
    case Qt::Key_Up:
        target = m_current - 1;
        break;
    case Qt::Key_Down:
        target = m_current + 1;
        break;
    case Qt::Key_PageUp:
        target = m_current - sight;
        break;
    case Qt::Key_PageDown:
        target = m_current + sight;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = rowCount() - 1;
        break;
    default:
        // Left and Right get here too, and the base class scrolls sideways for them.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    // The target may lie outside the rows and is clamped there: Page Up from row 3 with 10 in
    // sight asks for -7 and gets 0.
    guarded([&] { setCurrentRow(target); });
    e->accept();
}

void RecordGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    guarded([&] {
        const QPoint at = e->position().toPoint();
        // A column line wins over the row beneath it, so starting a drag leaves the current row
        // alone.
        m_resizing = borderAt(at.x());
        if (m_resizing >= 0) {
            m_resizeFrom = at.x();
            m_resizeWidth = m_columns[size_t(m_resizing)].width;
            return;
        }
        const int row = rowAt(at.y());
        if (row >= 0)
            setCurrentRow(row);
    });
}

void RecordGrid::mouseMoveEvent(QMouseEvent* e) {
    guarded([&] {
        const QPoint at = e->position().toPoint();
        if (m_resizing >= 0) {
            // Reckoned from the width and place at the press, not from the last move, so the line
            // meets the mouse again after the limit: 100 wide and pressed at 112, it is 78 at 90,
            // 8 at 10, and 100 back at 112.
            m_columns[size_t(m_resizing)].width =
                std::max(NarrowestColumn, m_resizeWidth + at.x() - m_resizeFrom);
            updateScrollBars();
            viewport()->update();
            return;
        }
        viewport()->setCursor(borderAt(at.x()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    });
}

void RecordGrid::mouseReleaseEvent(QMouseEvent*) {
    m_resizing = -1;
}

} // namespace orv
