#pragma once
// A picture drawn into a rectangle by QPainter, as the tests' reference for our own drawing.

#include <QImage>
#include <QPainter>
#include <QRect>

namespace orv::test {

// The raster operations are composition modes. A translucent picture is laid over by
// SourceOver, stretched first as the raster operations stretch it: SourceOver's own scaling
// reads other pixels of the picture at some sizes, and the pixels read are not what is tested.
inline void painterDraw(QImage& canvas, QPainter::CompositionMode mode, const QImage& picture,
                        const QRect& target) {
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (mode != QPainter::CompositionMode_SourceOver || target.size() == picture.size()) {
        p.setCompositionMode(mode);
        p.drawImage(target, picture);
        return;
    }
    QImage stretched(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    stretched.fill(Qt::transparent);
    {
        QPainter s(&stretched);
        s.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        s.drawImage(target, picture);
    }
    p.drawImage(0, 0, stretched);
}

} // namespace orv::test
