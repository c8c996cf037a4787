/*
 * Shows pre-drawn views in a widget, with drawing kept apart from painting. The draw methods
 * change only the off-screen canvas and record what they touched in m_changes; ShowChanges turns
 * that record into a repaint request, and paintEvent later copies the requested region to the
 * window. So a drawing reaches the screen only after ShowChanges or some other repaint. With a
 * shell attached, painting and mouse input are passed on to it.
 */
#include "shell/navigatorpicture.h"

#include "platform/guard.h"
#include "shell/formshell.h"
#include "shell/navigation.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

namespace orv {

TNavigatorPicture::TNavigatorPicture(TFormShell* shell)
    : TNavigatorPicture(static_cast<QWidget*>(shell)) {
    m_shell = shell;
}

TNavigatorPicture::TNavigatorPicture(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // Qt then skips erasing the background before a paint, so paintEvent has to fill the region
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TNavigatorPicture::resizeCanvas(const QSize& size) {
    // An unchanged size keeps the pixels already drawn; a new size starts from black.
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

namespace {

// The window's own picture when the painter writes plain pixels into it at an offset of
// whole pixels; null otherwise (another kind of device, scaling, another pixel format).
QImage* plainTarget(QPainter& p, const QImage& canvas, QPoint& offset) {
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QTransform t = p.deviceTransform();
    // A scaled or fractional offset would need resampling, and differing formats a conversion, so
    // neither can be a byte copy. The picture must be detached because bits() on a shared image
    // would write into a fresh copy instead.
    if (t.type() > QTransform::TxTranslate || t.dx() != int(t.dx()) || t.dy() != int(t.dy()) ||
        image->format() != canvas.format() || image->devicePixelRatio() != 1 ||
        !image->isDetached())
        return nullptr;
    offset = QPoint(int(t.dx()), int(t.dy()));
    return image;
}

} // namespace

void TNavigatorPicture::paintEvent(QPaintEvent* e) {
    {
        // The inner block ends the painter before FormPaint runs.
        QPainter p(this);
        QPoint offset;
        if (QImage* target = plainTarget(p, Canvas, offset)) {
            // Copied row by row: the painter would go through its clipping to the region for
            // every rectangle, which costs as much again as the copy.
            uchar* bits = target->bits();
            const qsizetype bpl = target->bytesPerLine();
            for (const QRect& changed : e->region()) {
                // Clipped in canvas coordinates: with offset (10, 20) and an 800x600 target, x
                // stays within -10..789 before the canvas limits it to 0 and up, and canvas pixel
                // (0, 0) lands at byte 20 * bpl + 40. An empty intersection has bottom above top,
                // so no row is copied.
                const QRect r = changed & Canvas.rect() & target->rect().translated(-offset);
                for (int y = r.top(); y <= r.bottom(); ++y)
                    std::memcpy(bits + (y + offset.y()) * bpl + (r.left() + offset.x()) * 4,
                                Canvas.constScanLine(y) + r.left() * 4, size_t(r.width()) * 4);
            }
        } else {
            // Source mode replaces the window's pixels instead of blending with them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : e->region())
                p.drawImage(r.topLeft(), Canvas, r);
        }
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
