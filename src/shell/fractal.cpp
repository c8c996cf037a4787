#include "shell/fractal.h"

#include "store/identifiers.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace orv {

int roundHalfEven(double value) {
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest > 0.5)
        return int(down) + 1;
    if (rest < 0.5)
        return int(down);
    // A half: to the even neighbour.
    return std::fmod(down, 2.0) == 0 ? int(down) : int(down) + 1;
}

QRect designRect(double left, double top, double right, double bottom, double sx, double sy) {
    const int l = roundHalfEven(left * sx), t = roundHalfEven(top * sy);
    const int r = roundHalfEven(right * sx), b = roundHalfEven(bottom * sy);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

void ClearScreen(QImage& canvas, const QRect& rect) {
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect, Qt::black);
}

namespace {

constexpr int BandRows = 64;

// The whole figure goes through one painter; the copy mode is set per picture.
class SphereDrawer {
public:
    SphereDrawer(QImage& canvas, double sx, double sy) : m_painter(&canvas), m_sx(sx), m_sy(sy) {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }

    // Stretches the picture over the rectangle centred on (cx, cy) with the half-extent of
    // its own size divided by k. A null picture or an empty rectangle draws nothing.
    void stretch(QPainter::CompositionMode mode, const QImage& sizeOf, const QImage& picture,
                 double cx, double cy, double k) {
        if (picture.isNull() || sizeOf.isNull())
            return;
        const double hw = sizeOf.width() / k, hh = sizeOf.height() / k;
        const QRect target = designRect(cx - hw, cy - hh, cx + hw, cy + hh, m_sx, m_sy);
        if (target.width() <= 0 || target.height() <= 0)
            return;
        m_painter.setCompositionMode(mode);
        if (target.height() <= BandRows) {
            m_painter.drawImage(target, picture);
            return;
        }
        // Qt hands a fill of many rows to its thread pool, which costs more than it saves
        // on pictures this small; drawn in bands, every row stays on this thread.
        for (int y = target.top(); y <= target.bottom(); y += BandRows) {
            m_painter.setClipRect(QRect(target.left(), y, target.width(), BandRows));
            m_painter.drawImage(target, picture);
        }
        m_painter.setClipping(false);
    }

    void draw(const NavigatorPictures& pictures, int level, int back, double cx, double cy,
              double rx, double ry, double k, const PSphere* sphere) {
        if (!sphere)
            return;
        const QImage& frame = pictures.FrameImages[0][level];
        stretch(QPainter::RasterOp_SourceOrDestination, frame,
                pictures.FrameImages[sphere->Marked ? 1 : 0][level], cx, cy, k);
        if (level >= 1 && !sphere->Pictogram.isNull()) {
            const QImage& mask = pictures.MaskImages[level];
            stretch(QPainter::RasterOp_SourceAndDestination, mask, mask, cx, cy, k);
            stretch(QPainter::RasterOp_SourceXorDestination, sphere->Pictogram, sphere->Pictogram,
                    cx, cy, k);
        }
        if (level == 0)
            return;
        for (int i = 0; i < 6; ++i) {
            if (i == back)
                continue;
            const double angle = i * std::numbers::pi / 3;
            draw(pictures, level - 1, oppositeDirection(i), cx + std::cos(angle) * rx,
                 cy + std::sin(angle) * ry, rx / 3, ry / 3, k, sphere->Neighbours[size_t(i)].get());
        }
    }

private:
    QPainter m_painter;
    double m_sx, m_sy;
};

} // namespace

void Fractal(QImage& canvas, const NavigatorPictures& pictures, double sx, double sy, int level,
             int back, double cx, double cy, double rx, double ry, double k,
             const PSphere* sphere) {
    if (!sphere || level < 0 || level > 3 || k <= 0)
        return;
    SphereDrawer drawer(canvas, sx, sy);
    drawer.draw(pictures, level, back, cx, cy, rx, ry, k, sphere);
}

void DrawAtRest(QImage& canvas, const NavigatorPictures& pictures, double sx, double sy,
                const PSphere* root) {
    ClearScreen(canvas, canvas.rect());
    Fractal(canvas, pictures, sx, sy, 3, 6, 640, 480, 2.0 * 640 / 3, 2.0 * 480 / 3, 2, root);
}

} // namespace orv
