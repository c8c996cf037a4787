#include "shell/navigatorpicture.h"

#include "platform/guard.h"
#include "shell/formshell.h"
#include "shell/navigation.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace orv {

TNavigatorPicture::TNavigatorPicture(TFormShell* shell)
    : TNavigatorPicture(static_cast<QWidget*>(shell)) {
    m_shell = shell;
}

TNavigatorPicture::TNavigatorPicture(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TNavigatorPicture::resizeCanvas(const QSize& size) {
    if (Canvas.size() == size)
        return;
    QImage fresh(size, QImage::Format_RGB32);
    fresh.fill(Qt::black);
    Canvas = fresh;
}

void TNavigatorPicture::DrawAtRest(const NavigatorPictures& pictures, double sx, double sy,
                                   const PSphere* root) {
    orv::DrawAtRest(Canvas, m_changes, pictures, sx, sy, root);
}

void TNavigatorPicture::DrawMoveFrame(const NavigatorPictures& pictures, double sx, double sy,
                                      int step, int returnDirection, const PSphere* root) {
    orv::DrawMoveFrame(Canvas, m_changes, pictures, sx, sy, step, returnDirection, root);
}

void TNavigatorPicture::ShowChanges() {
    const QRegion changed = m_changes.takeScreenChanges(Canvas);
    if (!changed.isEmpty())
        update(changed);
}

void TNavigatorPicture::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : e->region())
            p.drawImage(r.topLeft(), Canvas, r);
    }
    LastPainted = e->region();
    // The picture covers the form, so the form's paint step runs here.
    if (m_shell)
        guarded([this] { m_shell->FormPaint(); });
}

void TNavigatorPicture::mouseMoveEvent(QMouseEvent* e) {
    if (m_shell && m_shell->MouseAttached) {
        const QPoint pos = e->position().toPoint();
        guarded([&] { m_shell->FormMouseMove(pos.x(), pos.y()); });
    }
}

void TNavigatorPicture::mousePressEvent(QMouseEvent* e) {
    if (m_shell && m_shell->MouseAttached) {
        const QPoint pos = e->position().toPoint();
        guarded([&] { m_shell->FormMouseDown(e->button(), pos.x(), pos.y()); });
    }
}

} // namespace orv
