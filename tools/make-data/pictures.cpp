/*
 * Paints the frames, masks, backgrounds and warning picture as QImages and writes them out as JPEG
 * files; writePictures runs the whole set and ends with the menu pictures. Frames, masks and the
 * click shape all take their geometry from frameSize together with SphereEdge, RimStart and
 * HoleEdge, so they fit over one another only while they share those values. The painting helpers
 * save and restore the painter's state, which lets a caller combine them freely on one picture.
 * rtfDocument stands apart from the drawing and builds a text document as bytes.
 */
#include "make-data/pictures.h"

#include "platform/jpeg.h"
#include "platform/paths.h"
#include "store/layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <random>

namespace orv::data {

namespace {

// A new QImage has undefined pixels, so the fill is needed before anything is painted.
// Format_RGB32 keeps no transparency: halos and soft edges blend into this black for good.
QImage blackImage(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Linear blend per channel, alpha included: t = 0 gives a and t = 1 gives b. Keep t within 0..1,
// or a channel may leave the range fromRgbF accepts.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QImage framePicture(int level, bool marked) {
    const QSize size = frameSize(level);
    QImage img = blackImage(size);
    QPainter p(&img);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const QSizeF half(size.width() / 2.0, size.height() / 2.0);
    const SpherePalette& palette = marked ? markedPalette() : normalPalette();
    if (level == 0)
        paintBead(p, centre, half, palette);
    else
        paintSphere(p, centre, half, palette);
    return img;
}

// Light where a click counts as a click on the centre sphere: the sphere without its halo.
// Hard edges, so that the shape does not depend on a threshold.
QImage navigatorShape() {
    // Uses the centre frame's size and the same SphereEdge as paintSphere, so the shape lies
    // exactly over the sphere's body: half-axes 188 and 143.82 in a 400 × 306 picture.
    const QSize size = frameSize(3);
    QImage img = blackImage(size);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), SphereEdge * size.width() / 2.0,
                  SphereEdge * size.height() / 2.0);
    return img;
}

QImage aboutPicture() {
    QImage img(320, 240, QImage::Format_RGB32);
    QPainter p(&img);
    // The image starts with undefined pixels; paintNight covers the whole of it and so has to come
    // before the sphere family.
    paintNight(p, img.size(), 70, 7);
    paintSphereFamily(p, QPointF(160, 120), 44, 100, 74, 2);
    return img;
}

QImage setupPicture() {
    QImage img(600, 300, QImage::Format_RGB32);
    QPainter p(&img);
    paintNight(p, img.size(), 160, 11);
    paintSphereFamily(p, QPointF(300, 150), 56, 168, 94, 2);
    return img;
}

// The test window's ground, at the window's own size so that nothing is stretched.
QImage testBackground() {
    QImage img(810, 569, QImage::Format_RGB32);
    QPainter p(&img);
    paintNight(p, img.size(), 48, 3);
    // A few very faint rings, the sphere motif without drawing attention to itself.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The first two rings share a centre. The largest and the last one reach past the picture's
    // border and are cut off there.
    const struct {
        QPointF c;
        double r;
    } rings[] = {{{712, 478}, 170}, {{712, 478}, 70}, {{96, 100}, 56}, {{380, 560}, 36}};
    for (const auto& ring : rings) {
        p.setPen(QPen(QColor(60, 110, 200, 40), 3));
        p.drawEllipse(ring.c, ring.r, ring.r);
    }
    return img;
}

// Outline of a bone from a to b: a shaft of the given width with two round knobs at each end. The
// points must differ, because the direction is divided by their distance. n is half the width at
// right angles to the shaft and u pushes the knobs a little beyond its ends. With width 9 the
// knobs have radius 5.58 and sit 4.05 to either side of the axis.
QPainterPath bone(QPointF a, QPointF b, double width) {
    QPainterPath path;
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    const QPointF n(-d.y() / len * width / 2, d.x() / len * width / 2);
    QPolygonF shaft;
    shaft << a + n << b + n << b - n << a - n;
    path.addPolygon(shaft);
    const QPointF u = d / len * (width * 0.3);
    for (const QPointF& end : {a - u, b + u})
        for (double s : {1.0, -1.0})
            path.addEllipse(end + n * s * 0.9, width * 0.62, width * 0.62);
    // Merges the shaft and the overlapping knobs into one contour; otherwise the pen would also
    // draw the edges inside the bone.
    return path.simplified();
}

// The warning picture of the profile editor's delete mode.
QImage skullPicture() {
    QImage img(128, 128, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ground(64, 64, 90);
    ground.setColorAt(0, QColor(120, 10, 10));
    ground.setColorAt(1, QColor(20, 0, 0));
    p.fillRect(img.rect(), ground);

    const QColor outline(50, 30, 20);
    // The gradient is in picture coordinates, not relative to a shape, so bones and head share one
    // shading from top to bottom.
    QLinearGradient boneFill(0, 20, 0, 124);
    boneFill.setColorAt(0, QColor(255, 251, 236));
    boneFill.setColorAt(1, QColor(205, 192, 165));
    p.setPen(QPen(outline, 2.5));
    p.setBrush(boneFill);
    // The bones come before the head, so the jaw covers them where they overlap and they appear to
    // lie behind it.
    p.drawPath(bone(QPointF(22, 98), QPointF(106, 122), 9)
                   .united(bone(QPointF(106, 98), QPointF(22, 122), 9)));

    QPainterPath head;
    head.addEllipse(QPointF(64, 52), 40, 38);
    QPainterPath jaw;
    jaw.addRoundedRect(QRectF(42, 64, 44, 40), 11, 11);
    head = head.united(jaw);
    p.drawPath(head);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 6, 6));
    p.drawEllipse(QPointF(48, 58), 12, 13);
    p.drawEllipse(QPointF(80, 58), 12, 13);
    QPolygonF nose;
    nose << QPointF(64, 70) << QPointF(58.5, 83) << QPointF(69.5, 83);
    p.drawPolygon(nose);
    p.setPen(QPen(QColor(40, 6, 6), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 92), QPointF(78, 92));
    for (int x = 52; x <= 76; x += 6)
        p.drawLine(QPointF(x, 88), QPointF(x, 101));
    // A glint in each eye keeps the face from looking like two holes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 80, 40, 170));
    p.drawEllipse(QPointF(50, 61), 3, 3);
    p.drawEllipse(QPointF(82, 61), 3, 3);
    return img;
}

} // namespace

void savePicture(const QImage& image, const QString& folder, const QString& name) {
    writeJpeg(image, folder, joinPath(folder, name), 92);
}

QSize frameSize(int level) {
    // Indexed directly, so level must be 0..3. Each level is about three times the size of the one
    // before.
    static const QSize sizes[4] = {{15, 11}, {44, 34}, {133, 102}, {400, 306}};
    return sizes[level];
}

QSize pictogramSize(int level) {
    // The orv:: qualifier is essential: without it the name would find this very function and
    // recurse without end.
    return orv::pictogramSize(level);
}

// The hole is measured on the frame but centred in the pictogram's own picture, whose size may
// differ. For level 3 the half-axes are 0.81 * 400 / 2 = 162 and 0.81 * 306 / 2 = 123.93.
QRectF pictogramWindow(int level) {
    const QSize picture = pictogramSize(level);
    const QSize frame = frameSize(level);
    const double rx = HoleEdge * frame.width() / 2.0, ry = HoleEdge * frame.height() / 2.0;
    return QRectF(picture.width() / 2.0 - rx, picture.height() / 2.0 - ry, 2 * rx, 2 * ry);
}

QImage pictogramMask(int level, bool whiteInside) {
    QImage img(pictogramSize(level), QImage::Format_RGB32);
    img.fill(whiteInside ? Qt::black : Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteInside ? Qt::white : Qt::black);
    p.drawEllipse(pictogramWindow(level));
    return img;
}

const SpherePalette& normalPalette() {
    // The colours are matched to SpherePalette by position: glow, rim, edge, body, core, shine.
    // Reordering the struct's fields would silently recolour all three palettes. Being static, the
    // palette outlives the call and the returned reference stays valid.
    static const SpherePalette palette{QColor(40, 110, 255), QColor(150, 215, 255),
                                       QColor(40, 95, 215),  QColor(22, 48, 120),
                                       QColor(4, 10, 34),    QColor(235, 248, 255)};
    return palette;
}

const SpherePalette& markedPalette() {
    static const SpherePalette palette{QColor(255, 150, 20), QColor(255, 228, 120),
                                       QColor(225, 140, 20), QColor(110, 60, 8),
                                       QColor(30, 14, 2),    QColor(255, 252, 225)};
    return palette;
}

const SpherePalette& brightPalette() {
    static const SpherePalette palette{QColor(60, 140, 255), QColor(180, 228, 255),
                                       QColor(60, 125, 235), QColor(46, 96, 200),
                                       QColor(18, 44, 120),  QColor(245, 252, 255)};
    return palette;
}

void paintSphere(QPainter& p, QPointF centre, QSizeF halfExtent, const SpherePalette& pal) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(centre);
    // From here on the half-extent is 1 in both directions, so circles become the frame's ellipse
    // and every radius and pen width below is a fraction of it. The pen of 0.03 is therefore wider
    // across than down on a 400 × 306 frame.
    p.scale(halfExtent.width(), halfExtent.height());
    p.setPen(Qt::NoPen);

    QRadialGradient halo(0, 0, 1);
    halo.setColorAt(0, withAlpha(pal.glow, 190));
    halo.setColorAt(SphereEdge - 0.01, withAlpha(pal.glow, 190));
    halo.setColorAt((SphereEdge + 1) / 2, withAlpha(pal.glow, 55));
    halo.setColorAt(1, withAlpha(pal.glow, 0));
    p.setBrush(halo);
    p.drawEllipse(QPointF(0, 0), 1.0, 1.0);

    // Stops of the body are given in fractions of the half-extent.
    QRadialGradient body(0, 0, SphereEdge);
    // Gradient stops run from 0 to 1 over the gradient's own radius, here SphereEdge, so fractions
    // of the half-extent must be converted: 0.5 becomes about 0.532. The rim colour is flat from
    // 0.875 to 0.905.
    const auto at = [](double r) { return r / SphereEdge; };
    body.setColorAt(0, pal.core);
    body.setColorAt(at(0.5), mix(pal.core, pal.body, 0.35));
    body.setColorAt(at(RimStart - 0.01), pal.body);
    body.setColorAt(at(RimStart + 0.035), pal.rim);
    body.setColorAt(at(RimStart + 0.065), pal.rim);
    body.setColorAt(1, pal.edge);
    p.setBrush(body);
    p.drawEllipse(QPointF(0, 0), SphereEdge, SphereEdge);

    // A highlight along the upper left of the ring makes the ring read as glass.
    const double r = RimStart + 0.05;
    // Radius 0.89 with a pen of 0.03 covers just the flat band of the rim. drawArc counts in
    // sixteenths of a degree, anticlockwise from three o'clock: 100° to 165° is the upper left,
    // and the fainter second arc, 290° to 325°, the lower right.
    const QRectF ring(-r, -r, 2 * r, 2 * r);
    QPen shine(withAlpha(pal.shine, 200), 0.03, Qt::SolidLine, Qt::RoundCap);
    p.setPen(shine);
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 100 * 16, 65 * 16);
    shine.setColor(withAlpha(pal.shine, 90));
    p.setPen(shine);
    p.drawArc(ring, 290 * 16, 35 * 16);
    p.restore();
}

void paintBead(QPainter& p, QPointF centre, QSizeF halfExtent, const SpherePalette& pal) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(centre);
    p.scale(halfExtent.width(), halfExtent.height());
    p.setPen(Qt::NoPen);
    // The focal point is moved up and left, so the brightest colour sits off centre like a
    // reflection. The last stop is fully transparent and lets the bead fade into its ground.
    QRadialGradient g(QPointF(0, 0), 1, QPointF(-0.25, -0.25));
    g.setColorAt(0, pal.shine);
    g.setColorAt(0.35, pal.rim);
    g.setColorAt(0.75, pal.edge);
    g.setColorAt(1, withAlpha(pal.glow, 0));
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    p.restore();
}

namespace {

// Draws the children first and the sphere itself last, so that it covers the ends of the lines
// leading to them. back is the direction of the parent, which is skipped: a child reached in
// direction i has its parent at (i + 3) % 6. Depth 2 thus gives 1 + 6 + 6 * 5 = 37 spheres.
void familyBranch(QPainter& p, QPointF c, double r, double sx, double sy, int depth, int back) {
    if (depth > 0) {
        for (int i = 0; i < 6; ++i) {
            if (i == back)
                continue;
            const QPointF child(c.x() + std::cos(i * M_PI / 3) * sx,
                                c.y() + std::sin(i * M_PI / 3) * sy);
            // Set anew for each child, because the recursive call leaves a different pen behind.
            p.setPen(QPen(QColor(90, 160, 255, 50), std::max(1.0, r / 14)));
            p.drawLine(c, child);
            familyBranch(p, child, r * 0.36, sx / 3, sy / 3, depth - 1, (i + 3) % 6);
        }
    }
    QRadialGradient halo(c, r * 1.9);
    halo.setColorAt(0.45, QColor(60, 140, 255, 90));
    halo.setColorAt(1, QColor(60, 140, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, r * 1.9, r * 1.9);
    // Too small for a visible ring, such a sphere is drawn as a bead. Radii shrink by 0.36 per
    // step: 44 gives 15.84, still a sphere, then 5.70, a bead.
    if (r < 8)
        paintBead(p, c, QSizeF(r, r), brightPalette());
    else
        paintSphere(p, c, QSizeF(r, r), brightPalette());
}

} // namespace

void paintSphereFamily(QPainter& p, QPointF centre, double radius, double spreadX, double spreadY,
                       int depth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // 6 matches none of the directions 0..5, so the root gets all six children.
    familyBranch(p, centre, radius, spreadX, spreadY, depth, 6);
    p.restore();
}

void paintNight(QPainter& p, const QSize& size, int stars, unsigned seed) {
    p.save();
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(6, 16, 58));
    ground.setColorAt(1, QColor(1, 4, 22));
    p.fillRect(QRect(QPoint(0, 0), size), ground);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The generator is seeded by the caller and not by the clock, so repeated runs of the same
    // build place the same stars.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(0, size.width()), y(0, size.height()), bright(60, 200),
        radius(0.4, 1.3);
    for (int i = 0; i < stars; ++i) {
        p.setBrush(QColor(200, 220, 255, int(bright(random))));
        const double r = radius(random);
        p.drawEllipse(QPointF(x(random), y(random)), r, r);
    }
    p.restore();
}

QByteArray rtfDocument(const QString& title, const QStringList& paragraphs) {
    const auto escape = [](const QString& text) {
        QByteArray out;
        for (QChar c : text) {
            const ushort u = c.unicode();
            // Backslash and braces are RTF syntax and need a backslash in front to appear as text.
            // Other ASCII passes unchanged, line breaks included.
            if (u == '\\' || u == '{' || u == '}')
                out += '\\' + QByteArray(1, char(u));
            else if (u < 0x80)
                out += char(u);
            else // \uN takes a signed 16-bit number, followed by one fallback character
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
        return out;
    };
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1"
                     "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}\r\n"
                     "\\paperw11906\\paperh16838\\margl1701\\margr850\\margt1134\\margb1134\r\n";
    // The space after \fs32 ends the control word and is not part of the text; without it, a title
    // starting with a digit would change the font size.
    rtf += "\\pard\\qc\\sa240\\b\\fs32 " + escape(title) + "\\b0\\par\r\n";
    for (const QString& paragraph : paragraphs)
        rtf += "\\pard\\qj\\fi567\\sa120\\fs24 " + escape(paragraph) + "\\par\r\n";
    rtf += "}\r\n";
    return rtf;
}

void writePictures(const QString& folder) {
    // The first digit of the name is the marked state and the second the level, from frame00.jpg
    // to frame13.jpg.
    for (int m = 0; m <= 1; ++m)
        for (int l = 0; l <= 3; ++l)
            savePicture(framePicture(l, m == 1), folder,
                        QStringLiteral("frame%1%2.jpg").arg(m).arg(l));
    for (int l = 1; l <= 3; ++l)
        savePicture(pictogramMask(l, false), folder, QStringLiteral("Clear%1.jpg").arg(l));
    savePicture(navigatorShape(), folder, QStringLiteral("navigator.jpg"));
    savePicture(pictogramMask(3, true), folder, QStringLiteral("Mask.jpg"));
    savePicture(aboutPicture(), folder, QStringLiteral("About.jpg"));
    savePicture(setupPicture(), folder, QStringLiteral("Setup.jpg"));
    savePicture(skullPicture(), folder, QStringLiteral("Skull.jpg"));
    savePicture(testBackground(), folder, QStringLiteral("TestFon.jpg"));
    writeMenuPictures(folder);
}

} // namespace orv::data
