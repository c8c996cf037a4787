#pragma once
// Image1: the navigator's picture. It keeps the canvas every drawing goes to, covers the
// whole form, paints only the part of the screen that changed and hands its mouse events
// to the form's handlers.

#include "shell/fractal.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace orv {

class TFormShell;

class TNavigatorPicture : public QWidget {
public:
    explicit TNavigatorPicture(TFormShell* shell);
    // A picture of its own, with no form behind it.
    explicit TNavigatorPicture(QWidget* parent = nullptr);

    QImage Canvas; // the picture every drawing goes to, the size of the form
    void resizeCanvas(const QSize& size);

    // The view at rest and the frames of a move; each clears only what the last figure
    // covered.
    void DrawAtRest(const NavigatorPictures& pictures, double scaleX, double scaleY,
                    const PSphere* root);
    void DrawMoveFrame(const NavigatorPictures& pictures, double scaleX, double scaleY, int step,
                       int returnDirection, const PSphere* root);
    // Any other drawing on the canvas, such as a picture menu: draw(Canvas) returns the
    // rectangle it drew into.
    template <class Draw> void DrawOther(Draw&& draw) {
        m_changes.beginOther(Canvas);
        const QRect drawn = draw(Canvas);
        m_changes.endOther(Canvas, drawn);
    }
    // Asks for the part of the screen that no longer shows the canvas to be painted.
    void ShowChanges();

    QRegion LastPainted; // what the last paint copied from the canvas

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    TFormShell* m_shell = nullptr;
    CanvasChanges m_changes;
};

} // namespace orv
