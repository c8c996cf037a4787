#pragma once
// A grid over the rows of a grid source: a row indicator, column and row lines, columns
// the user can widen or narrow by dragging their right line, no title row, no editing.
// The current row is the selected one. Only the rows in sight are ever read or painted,
// so a source of 100,000 rows costs what one of ten does.

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <vector>

namespace orv {

// What the grid shows: rows of text cells.
class GridSource {
public:
    virtual int rowCount() const = 0;
    virtual QString cellText(int row, int column) const = 0;

protected:
    ~GridSource() = default;
};

class RecordGrid : public QAbstractScrollArea {
public:
    struct Column {
        QString field; // the source's column it shows, for the reader
        int width = 100;
        bool visible = true;
        QColor colour = {}; // of the text; the palette's when not valid
    };

    explicit RecordGrid(QWidget* parent = nullptr);

    void setSource(const GridSource* source);
    void setColumns(std::vector<Column> columns);
    Column& column(int i) { return m_columns[size_t(i)]; }
    int columnCount() const { return int(m_columns.size()); }
    // The source has other rows now: the first becomes current, shown at the top.
    void rowsChanged();

    int rowCount() const;
    int currentRow() const { return m_current; } // -1 when there are no rows
    void setCurrentRow(int row);
    int rowHeight() const;
    int indicatorWidth() const { return 12; }
    int topRow() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int rowsInSight() const;   // whole rows that fit
    int rowAt(int y) const;    // -1 below the last row
    int borderAt(int x) const; // column whose right line is under x, or -1
    int columnsWidth() const;
    void updateScrollBars();
    void ensureVisible(int row);

    const GridSource* m_source = nullptr;
    std::vector<Column> m_columns;
    int m_current = -1;
    int m_resizing = -1; // column being resized by the mouse
    int m_resizeFrom = 0;
    int m_resizeWidth = 0;
};

} // namespace orv
