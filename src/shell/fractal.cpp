#include "shell/fractal.h"

#include <QPainter>
#include <cmath>

namespace orv {

int roundHalfEven(double value) { return int(std::nearbyint(value)); }

QRect designRect(double left, double top, double right, double bottom, double sx, double sy) {
    const int l = roundHalfEven(left * sx), t = roundHalfEven(top * sy);
    const int r = roundHalfEven(right * sx), b = roundHalfEven(bottom * sy);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

void ClearScreen(QImage& canvas, const QRect& rect) {
    QPainter p(&canvas);
    p.fillRect(rect, Qt::black);
}

void Fractal(QImage&, const NavigatorPictures&, double, double, int, int, double, double, double,
             double, double, const PSphere*) {}

void DrawAtRest(QImage& canvas, const NavigatorPictures& pictures, double sx, double sy,
                const PSphere* root) {
    ClearScreen(canvas, canvas.rect());
    Fractal(canvas, pictures, sx, sy, 3, 6, 640, 480, 2.0 * 640 / 3, 2.0 * 480 / 3, 2, root);
}

} // namespace orv
