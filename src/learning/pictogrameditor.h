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
    QPushButton* Button5 = nullptr; // "Редактировать другими средствами"
    QPushButton* Button6 = nullptr; // "завершено"
    PictogramCanvas* Image1 = nullptr;
    QLabel* Label1 = nullptr;       // "Размер кисти:"
    QSpinBox* SpinEdit1 = nullptr;  // brush radius 1..30
    QPushButton* Button4 = nullptr; // "Очистить"
    QPushButton* Button1 = nullptr; // "Сохранить"
    QPushButton* Button2 = nullptr; // "Выбрать цвет"
    QPushButton* Button3 = nullptr; // "Отмена"
    QColorDialog* ColorDialog1 = nullptr;

    QImage WorkBitmap;    // 391 x 299, the picture being painted; the drawing area shows it
    QImage SourcePicture; // what the editor started from: the stored pictogram or the mask
    QImage MaskPicture;   // "Mask.jpg": the blank pictogram and the clipping mask
    QColor BrushColour = Qt::black; // kept for the whole run
    bool Painting = false;
    int LastX = 0;
    int LastY = 0;
    static constexpr int PictogramQuality = 80;

    void FormShow() override;
    void FormHide() override;
    // The pictures of the current object, afresh.
    void PictureIni();
    // true: everything but "завершено" enabled; false: only "завершено".
    void OnOffObject(bool on);

    void Image1MouseDown(int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();
    void Button1Click(); // "Сохранить"
    void Button2Click(); // "Выбрать цвет"
    void Button3Click(); // "Отмена"
    void Button4Click(); // "Очистить"
    void Button5Click(); // "Редактировать другими средствами"
    void Button6Click(); // "завершено"

private:
    void Stamp(int X, int Y);
};

extern PictogramEditor* pictogramEditor;

} // namespace orv
