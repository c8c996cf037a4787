/*
 * Draws round frames, masks and backgrounds and writes them as JPEG files of quality 92 into one
 * folder. writePictures is the way in: it passes each size to a drawing helper, saves the result
 * and ends with the menu pictures, so one call produces both sets.
 */
#include "data/pictures.h"

#include "platform/jpeg.h"
#include "platform/paths.h"

#include <QPainter>
#include <QRadialGradient>

namespace orv::data {

namespace {

QImage blackImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// A glowing sphere frame: light rim, dark inside, on black.
QImage frame(int w, int h, bool marked) {
    QImage img = blackImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(w / 2.0, h / 2.0, w / 2.0);
    const QColor rim = marked ? QColor(255, 190, 60) : QColor(90, 170, 255);
    // Stops are fractions of the radius w / 2, before the scaling: at w = 400 the rim colour peaks
    // at 184 and has turned black by 200.
    g.setColorAt(0.0, QColor(10, 20, 40));
    g.setColorAt(0.78, QColor(20, 40, 90));
    g.setColorAt(0.92, rim);
    g.setColorAt(1.0, Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Squashes a w by w circle to the picture's height: for 400 by 306 the factor is 0.765, and
    // 400 * 0.765 = 306.
    p.scale(1.0, double(h) / w);
    p.drawEllipse(QRectF(0, 0, w, w));
    return img;
}

// White where the figure stays, black where a pictogram shows.
QImage clearMask(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(w * 0.12, h * 0.12, w * 0.76, h * 0.76));
    return img;
}

// The reverse of clearMask: white marks the shape, black what lies outside it.
QImage lightShape(int w, int h) {
    QImage img = blackImage(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
    return img;
}

void save(const QImage& img, const QString& folder, const QString& name) {
    writeJpeg(img, joinPath(folder, name), 92);
}

} // namespace

void writePictures(const QString& folder) {
    const QSize frames[4] = {{15, 11}, {44, 34}, {133, 102}, {400, 306}};
    // m tells marked from plain and l is the size, so frame12.jpg is marked, 133 by 102.
    for (int m = 0; m <= 1; ++m)
        for (int l = 0; l <= 3; ++l)
            save(frame(frames[l].width(), frames[l].height(), m == 1), folder,
                 QStringLiteral("frame%1%2.jpg").arg(m).arg(l));
    // Level 0 gets no mask; its empty size only keeps the index equal to the level.
    const QSize picto[4] = {{0, 0}, {43, 33}, {130, 100}, {391, 299}};
    for (int l = 1; l <= 3; ++l)
        save(clearMask(picto[l].width(), picto[l].height()), folder,
             QStringLiteral("Clear%1.jpg").arg(l));
    save(lightShape(400, 306), folder, QStringLiteral("navigator.jpg"));
    save(clearMask(391, 299), folder, QStringLiteral("Mask.jpg"));
    save(frame(320, 240, false), folder, QStringLiteral("About.jpg"));
    save(frame(640, 480, false), folder, QStringLiteral("Setup.jpg"));
    save(frame(200, 200, false), folder, QStringLiteral("Skull.jpg"));
    save(frame(640, 480, false), folder, QStringLiteral("TestFon.jpg"));
    writeMenuPictures(folder);
}

} // namespace orv::data
