#pragma once
// "Диаграмма": the pictogram editor. The user paints the current object's pictogram with a
// round brush, or edits the stored pictures with another program; "Сохранить" clips the
// drawing by the mask and stores it in the three sizes the navigator draws.

#include "widgets/dialogbase.h"

#include <QColor>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <vector>

namespace orv {

class PictogramEditor;

// The drawing area: shows the picture being painted and hands the mouse to the editor.
class PictogramCanvas : public QWidget {
public:
    explicit PictogramCanvas(PictogramEditor* editor);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    PictogramEditor* m_editor;
};

// The centres of the brush stamps along a movement: one pixel apart from `from` up to, not
// including, `to`, each rounded to the nearest pixel (halves to even); none for no movement.
std::vector<QPoint> BrushStamps(QPoint from, QPoint to);
// The picture as stored: the drawing where the mask is white, black where it is black.
QImage MaskedPicture(const QImage& drawing, const QImage& mask);

class PictogramEditor : public DialogBase {
public:
    explicit PictogramEditor(QWidget* parent = nullptr);
    QPushButton* m_editElsewhereButton = nullptr; // "Редактировать другими средствами"
    QPushButton* m_doneButton = nullptr; // "завершено"
    PictogramCanvas* m_canvas = nullptr;
    QLabel* m_brushSizeLabel = nullptr;    // "Размер кисти:"
    QSpinBox* m_brushSizeBox = nullptr;    // brush radius 1..30
    QPushButton* m_clearButton = nullptr;  // "Очистить"
    QPushButton* m_saveButton = nullptr;   // "Сохранить"
    QPushButton* m_colourButton = nullptr; // "Выбрать цвет"
    QPushButton* m_cancelButton = nullptr; // "Отмена"
    QColorDialog* m_colourDialog = nullptr;

    QImage m_drawing; // 391 x 299, the picture being painted; the drawing area shows it
    QImage m_source;  // what the editor started from: the stored pictogram or the mask
    QImage m_mask;    // "Mask.jpg": the blank pictogram and the clipping mask
    QColor m_brushColour = Qt::black; // kept for the whole run
    bool m_painting = false;
    int m_lastX = 0;
    int m_lastY = 0;
    static constexpr int PictogramQuality = 80;

    void onShown() override;
    void onHidden() override;
    // The pictures of the current object, afresh.
    void loadPictures();
    // true: everything but "завершено" enabled; false: only "завершено".
    void setDrawingEnabled(bool on);

    void startStroke(int X, int Y);
    void continueStroke(int X, int Y);
    void endStroke();
    void save();          // "Сохранить"
    void chooseColour();  // "Выбрать цвет"
    void clearDrawing();  // "Очистить"
    void editElsewhere(); // "Редактировать другими средствами"
    void finishEditingElsewhere(); // "завершено"

private:
    void stamp(int X, int Y);
};

extern PictogramEditor* pictogramEditor;

} // namespace orv
