#include "shell/navigatorcanvas.h"

#include "raster/bands.h"

#include "shell/navigation.h"
#include "shell/navigatorwindow.h"
#include "widgets/guard.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace orv {

NavigatorCanvas::NavigatorCanvas(NavigatorWindow* shell)
    : NavigatorCanvas(static_cast<QWidget*>(shell)) {
    m_shell = shell;
}

NavigatorCanvas::NavigatorCanvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NavigatorCanvas::resizeCanvas(const QSize& size) {
    if (Canvas.size() == size)
        return;
    QImage fresh(size, QImage::Format_RGB32);
    fresh.fill(Qt::black);
    Canvas = fresh;
    forgetRestView();
    m_shown.forget();
}

bool NavigatorCanvas::SharesWindowPicture() const {
    return m_shared && Canvas.constBits() == m_shared;
}

namespace {

void addSpheres(const PSphere* sphere, int level, std::vector<RestInputs::Sphere>& out) {
    RestInputs::Sphere s;
    s.pictogram = sphere->Pictogram.cacheKey();
    s.name = sphere->Name;
    s.marked = sphere->Marked;
    for (size_t i = 0; i < sphere->Neighbours.size(); ++i)
        if (sphere->Neighbours[i] && level > 0)
            s.neighbours |= quint8(1u << i);
    out.push_back(std::move(s));
    if (level > 0)
        for (const auto& next : sphere->Neighbours)
            if (next)
                addSpheres(next.get(), level - 1, out);
}

} // namespace

RestInputs restInputsOf(QSize size, const KeptPictures& kept, const NavigatorPictures& pictures,
                        double sx, double sy, const PSphere* root) {
    RestInputs in;
    in.size = size;
    in.scaleX = sx;
    in.scaleY = sy;
    for (const auto& frames : pictures.FrameImages)
        for (const QImage& frame : frames)
            in.pictures.push_back(frame.cacheKey());
    for (const QImage& mask : pictures.MaskImages)
        in.pictures.push_back(mask.cacheKey());
    in.letterNames = pictures.LetterNames;
    in.namesOverPictograms = pictures.NamesOverPictograms;
    in.keptForgotten = kept.forgotten;
    if (root)
        addSpheres(root, CentreLevel, in.spheres);
    return in;
}

void NavigatorCanvas::DrawAtRest(KeptPictures& kept, const NavigatorPictures& pictures, double sx,
                                 double sy, const PSphere* root) {
    keepCanvas();
    RestInputs inputs = restInputsOf(Canvas.size(), kept, pictures, sx, sy, root);
    const bool same = holdsRestView() && inputs == m_rest;
    if (same && m_overRest.empty())
        return; // the canvas holds this view and nothing else
    // The same view drawn again gives the same pixels but for what covered it: where the
    // screen was given the view (or all of it but what is still to be shown), only that
    // part of it changes.
    const bool onlyOver = same && (m_restShown || m_onlyOver);
    QRegion over = m_onlyOver ? m_showOnly : QRegion();
    for (const QRect& r : m_overRest)
        over += r;
    waitForFlush();
    m_compareShown = !m_moving;
    m_moving = false;
    orv::DrawAtRest(Canvas, m_changes, kept, pictures, sx, sy, root);
    m_rest = std::move(inputs);
    m_restKey = Canvas.cacheKey();
    m_overRest.clear();
    m_restShown = false;
    m_onlyOver = onlyOver;
    m_showOnly = onlyOver ? over : QRegion();
}

void NavigatorCanvas::drewOver(bool overRest, const QRect& drawn) {
    if (!overRest) {
        forgetRestView();
        return;
    }
    m_overRest.push_back(drawn);
    if (m_onlyOver)
        m_showOnly += drawn;
    m_restKey = Canvas.cacheKey();
}

void NavigatorCanvas::forgetRestView() {
    m_restKey = 0;
    m_overRest.clear();
    m_restShown = false;
    m_onlyOver = false;
    m_showOnly = QRegion();
}

void NavigatorCanvas::DrawMoveFrame(KeptPictures& kept, const NavigatorPictures& pictures,
                                    double sx, double sy, int step, int returnDirection,
                                    const PSphere* root) {
    beginDrawing();
    forgetRestView();
    m_compareShown = false;
    m_moving = true;
    orv::DrawMoveFrame(Canvas, m_changes, kept, pictures, sx, sy, step, returnDirection, root);
}

namespace {

// The offscreen platform's window picture is all there is of its screen: a flush copies
// nothing, so comparing the changes with what it shows would only cost their reading.
bool screenIsACopy() {
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

} // namespace

void NavigatorCanvas::ShowChanges() {
    keepCanvas();
    QRegion changed = m_changes.takeScreenChanges(Canvas);
    if (m_onlyOver && holdsRestView()) {
        changed &= m_showOnly;
        m_shown.shownUncompared(Canvas, changed);
    } else if (m_compareShown && screenIsACopy()) {
        changed = m_shown.differing(Canvas, changed);
    } else {
        m_shown.shownUncompared(Canvas, changed);
    }
    m_onlyOver = false;
    m_showOnly = QRegion();
    m_restShown = holdsRestView();
    if (!changed.isEmpty())
        update(inFlushBands(changed));
}

QRegion inFlushBands(const QRegion& changed) {
    if (changed.rectCount() <= 1)
        return changed;
    const QRect bounds = changed.boundingRect();
    const int top = bounds.top() / FlushBandRows * FlushBandRows;
    std::vector<QRect> rects;
    RowsOfBands rows(rects);
    std::vector<std::pair<int, int>> spans; // left and right of the changes in one band
    for (int y = top; y <= bounds.bottom(); y += FlushBandRows) {
        const QRect band(bounds.left(), y, bounds.width(), FlushBandRows);
        spans.clear();
        int bandTop = band.bottom(), bandBottom = band.top();
        for (const QRect& r : changed) {
            if (r.top() > band.bottom())
                break; // the region's rectangles come by rows
            const QRect part = r & band;
            if (part.isEmpty())
                continue;
            spans.emplace_back(part.left(), part.right());
            bandTop = std::min(bandTop, part.top());
            bandBottom = std::max(bandBottom, part.bottom());
        }
        if (spans.empty())
            continue;
        std::sort(spans.begin(), spans.end());
        rows.beginRow();
        const size_t start = rects.size();
        for (const auto& [left, right] : spans) {
            if (rects.size() > start && left - rects.back().right() <= FlushGap + 1)
                rects.back().setRight(std::max(rects.back().right(), right));
            else
                rects.emplace_back(QPoint(left, bandTop), QPoint(right, bandBottom));
        }
        rows.endRow();
    }
    QRegion merged;
    merged.setRects(rects.data(), int(rects.size()));
    return merged;
}

namespace {

// An opaque RGB32 pixel is the same four bytes as that pixel in premultiplied ARGB32, the
// format the xcb back end paints opaque windows in: a canvas of the one can live in or be
// copied byte for byte into a window picture of the other. Every drawing here is opaque.
bool holdsCanvasBytes(QImage::Format window, QImage::Format canvas) {
    return window == canvas ||
           (canvas == QImage::Format_RGB32 && window == QImage::Format_ARGB32_Premultiplied);
}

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
    if (t.type() > QTransform::TxTranslate || t.dx() != int(t.dx()) || t.dy() != int(t.dy()) ||
        !holdsCanvasBytes(image->format(), canvas.format()) || image->devicePixelRatio() != 1 ||
        !image->isDetached())
        return nullptr;
    offset = QPoint(int(t.dx()), int(t.dy()));
    return image;
}

// The raster back ends of xcb and offscreen keep one picture per window and replace it only
// when the window changes size or scale (inside a paint, before any widget is painted) or
// is destroyed; Wayland's, for one, takes turns between pictures the compositor may hold.
bool keepsOnePicture() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("offscreen");
}

// Which picture the window keeps: the serial part of its key, which a new picture changes
// and drawing into it does not.
qint64 pictureSerial(const QImage& image) {
    return image.cacheKey() >> 32;
}

} // namespace

const QImage* NavigatorCanvas::windowPicture(QPoint& at) const {
    if (!keepsOnePicture() || Canvas.isNull() || Canvas.format() != QImage::Format_RGB32)
        return nullptr;
    QWidget* top = window();
    QBackingStore* store = backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || top->devicePixelRatio() != 1)
        return nullptr;
    const auto* image = static_cast<const QImage*>(device);
    at = mapTo(top, QPoint(0, 0));
    if (!holdsCanvasBytes(image->format(), Canvas.format()) || image->devicePixelRatio() != 1 ||
        !image->isDetached() || !image->rect().contains(QRect(at, Canvas.size())))
        return nullptr;
    return image;
}

uchar* NavigatorCanvas::sharedBits(const QImage& picture, QPoint at) {
    // The store's picture is not shared (isDetached), so writing through its memory is
    // writing into it.
    return const_cast<uchar*>(picture.constBits()) + at.y() * picture.bytesPerLine() + at.x() * 4;
}

bool NavigatorCanvas::paintedOver() const {
    QWidget* top = window();
    const QRect mine(mapTo(top, QPoint(0, 0)), size());
    // Widgets walked by hand: the window holds many objects that are none, and the dialogs
    // are windows of their own.
    std::vector<const QObject*> todo{top};
    while (!todo.empty()) {
        const QObject* o = todo.back();
        todo.pop_back();
        for (const QObject* c : o->children()) {
            if (!c->isWidgetType() || c == this)
                continue;
            const auto* w = static_cast<const QWidget*>(c);
            if (w->isWindow() || !w->isVisible())
                continue;
            if (!w->isAncestorOf(this) &&
                QRect(w->mapTo(top, QPoint(0, 0)), w->size()).intersects(mine))
                return true;
            todo.push_back(w);
        }
    }
    return false;
}

void NavigatorCanvas::share(const QImage& picture, QPoint at) {
    uchar* bits = sharedBits(picture, at);
    const qsizetype bpl = picture.bytesPerLine();
    const int w = Canvas.width(), h = Canvas.height();
    for (int y = 0; y < h; ++y)
        std::memcpy(bits + y * bpl, Canvas.constScanLine(y), size_t(w) * 4);
    const QImage shared(bits, w, h, bpl, QImage::Format_RGB32);
    m_changes.canvasMoved(Canvas, shared);
    Canvas = shared;
    m_shared = bits;
    m_sharedSerial = pictureSerial(picture);
    QWidget* top = window();
    if (top != this && m_watched != top) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        top->installEventFilter(this);
        m_watched = top;
    }
}

void NavigatorCanvas::unshare() {
    if (SharesWindowPicture()) {
        const QImage own = Canvas.copy();
        m_changes.canvasMoved(Canvas, own);
        Canvas = own;
    }
    m_shared = nullptr;
}

void NavigatorCanvas::keepCanvas() {
    if (!m_shared)
        return;
    if (!SharesWindowPicture()) {
        m_shared = nullptr; // the canvas went on in memory of its own
        return;
    }
    QPoint at;
    const QImage* picture = windowPicture(at);
    if (picture && sharedBits(*picture, at) == m_shared &&
        picture->bytesPerLine() == Canvas.bytesPerLine() &&
        pictureSerial(*picture) == m_sharedSerial) {
        // A widget over the canvas would paint into it: the canvas goes on in memory of its
        // own and, as written to from elsewhere, is drawn afresh.
        if (paintedOver()) {
            Canvas = Canvas.copy();
            m_shared = nullptr;
        }
        return;
    }
    // The window's picture was replaced behind the canvas: what it showed is gone.
    QImage fresh(Canvas.size(), QImage::Format_RGB32);
    fresh.fill(Qt::black);
    Canvas = fresh;
    forgetRestView();
    m_shared = nullptr;
    m_shown.forget();
    if (m_shell)
        QMetaObject::invokeMethod(
            this, [this] { guarded([this] { m_shell->DrawAtRest(); }); }, Qt::QueuedConnection);
}

void waitForWindowServer() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void NavigatorCanvas::beginDrawing() {
    keepCanvas();
    waitForFlush();
}

void NavigatorCanvas::waitForFlush() {
    // The server carries out requests in order: once it answers one sent after the flush,
    // it has copied the flush.
    if (m_flushUnread && SharesWindowPicture())
        waitForWindowServer();
    m_flushUnread = false;
}

bool NavigatorCanvas::event(QEvent* e) {
    // A new size or scale gives the window a new picture: the canvas takes its pixels along
    // before the old one goes.
    if (e->type() == QEvent::Resize || e->type() == QEvent::ScreenChangeInternal)
        unshare();
    return QWidget::event(e);
}

bool NavigatorCanvas::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_watched &&
        (e->type() == QEvent::Resize || e->type() == QEvent::ScreenChangeInternal))
        unshare();
    return QWidget::eventFilter(watched, e);
}

void NavigatorCanvas::paintEvent(QPaintEvent* e) {
    keepCanvas();
    LastCopied = QRegion();
    {
        QPainter p(this);
        QPoint offset;
        if (QImage* target = plainTarget(p, Canvas, offset)) {
            QPoint at;
            const QImage* picture = SharesWindowPicture() ? nullptr : windowPicture(at);
            if (picture == target && at == offset && !paintedOver()) {
                // From now on the drawing goes straight into the window's picture.
                share(*picture, at);
                LastCopied = QRegion(Canvas.rect());
            } else if (!SharesWindowPicture()) {
                // Copied row by row: the painter would go through its clipping to the region
                // for every rectangle, which costs as much again as the copy.
                uchar* out = target->bits();
                const qsizetype outBpl = target->bytesPerLine();
                for (const QRect& changed : e->region()) {
                    const QRect r = changed & Canvas.rect() & target->rect().translated(-offset);
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        std::memcpy(out + (y + offset.y()) * outBpl + (r.left() + offset.x()) * 4,
                                    Canvas.constScanLine(y) + r.left() * 4, size_t(r.width()) * 4);
                }
                LastCopied = e->region();
            }
        } else {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : e->region())
                p.drawImage(r.topLeft(), Canvas, r);
            LastCopied = e->region();
        }
    }
    LastPainted = e->region();
    // The back end flushes what was painted as soon as this returns.
    m_flushUnread = SharesWindowPicture();
    // The picture covers the window, so the window's paint step runs here.
    if (m_shell)
        guarded([this] { m_shell->onCanvasPainted(); });
}

void NavigatorCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (m_shell && m_shell->MouseAttached) {
        const QPoint pos = e->position().toPoint();
        guarded([&] { m_shell->onMouseMove(pos.x(), pos.y()); });
    }
}

void NavigatorCanvas::mousePressEvent(QMouseEvent* e) {
    if (m_shell && m_shell->MouseAttached) {
        const QPoint pos = e->position().toPoint();
        guarded([&] { m_shell->onMouseDown(e->button(), pos.x(), pos.y()); });
    }
}

} // namespace orv
