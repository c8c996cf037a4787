/*
 * Draws each menu symbol as vector shapes in a unit square, with x to the right and y downwards.
 * The public entry maps that square onto the caller's box by translating and scaling the painter,
 * so the coordinates and pen widths in the drawing code are fractions of the box. Shared helpers
 * build pens, stars, arrow heads, figures, sheets and trees. They change the painter's pen and
 * brush and mostly leave them changed, so the order of calls within a symbol matters. A final
 * restore gives the caller its painter state back.
 */
#include "make-data/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace orv::data {

namespace {

// Glyphs are drawn in a unit square; strokes are given in its units.
constexpr double Stroke = 0.095;

// The width is scaled together with the painter: 0.095 becomes 9.5 pixels in a 100 pixel box.
// Round caps reach half a width past each end point, so strokes need that much margin inside the
// square.
QPen line(const QColor& ink, double width = Stroke) {
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The colour arrives by value, so lowering its alpha leaves the caller's ink as it was.
QColor faint(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Ten points 36 degrees apart alternate between the outer and inner radius. The start at -90
// degrees points upwards because y grows downwards: centre (0.5, 0.54) with outer 0.48 puts the
// first point at (0.5, 0.06).
QPolygonF starPolygon(QPointF c, double outer, double inner) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? inner : outer;
        star << QPointF(c.x() + std::cos(a) * r, c.y() + std::sin(a) * r);
    }
    return star;
}

// Only the direction is taken from the second point, which must differ from the tip because the
// difference is divided by its length. The head is size long and 1.5 times size wide. For tip
// (0.24, 0.86) and from (0.24, 0.5) with size 0.24, the base lies at y 0.62 from x 0.06 to 0.42.
// The painter is left with no pen and an ink brush, so a caller must set its pen again before
// drawing another line.
void arrowHead(QPainter& p, QPointF tip, QPointF from, double size, const QColor& ink) {
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    const QPointF u = d / len, n(-u.y(), u.x());
    QPolygonF head;
    head << tip << tip - u * size + n * size * 0.75 << tip - u * size - n * size * 0.75;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(head);
}

// The point is the centre of the head and everything else hangs from it. With scale 1 and a head
// at y 0.3, the head ends at 0.47 and the shoulders start at 0.54, which leaves a gap between
// them.
void person(QPainter& p, QPointF head, double scale, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(head, 0.17 * scale, 0.17 * scale);
    QPainterPath body;
    const QRectF shoulders(head.x() - 0.33 * scale, head.y() + 0.24 * scale, 0.66 * scale,
                           0.6 * scale);
    body.moveTo(shoulders.left(), shoulders.center().y());
    // Qt counts angles counter-clockwise, so a sweep of -180 from 180 runs from the left end over
    // the top to the right end. The path already stands at the left end, so no extra joining line
    // appears.
    body.arcTo(shoulders, 180, -180);
    body.closeSubpath();
    p.drawPath(body);
}

void page(QPainter& p, const QRectF& r, const QColor& ink, bool lines) {
    // The fold is a share of the width but is used on both axes, which keeps the turned corner
    // square on a tall sheet.
    const double fold = r.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(line(ink, Stroke * 0.8));
    p.setBrush(faint(ink, 60));
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    // An open path is still filled when a brush is set, so without this the fold would be tinted a
    // second time.
    p.setBrush(Qt::NoBrush);
    p.drawPath(corner);
    if (lines) {
        p.setPen(line(ink, Stroke * 0.6));
        // Text lines start 42 percent down and stop short of the lower edge. For a sheet with top
        // 0.26 and height 0.7 they fall at 0.554, 0.673 and 0.792; the next, 0.911, is past the
        // limit of 0.91.
        for (double y = r.top() + r.height() * 0.42; y < r.bottom() - 0.05; y += r.height() * 0.17)
            p.drawLine(QPointF(r.left() + 0.08, y), QPointF(r.right() - 0.08, y));
    }
}

void text(QPainter& p, const QRectF& r, const QString& s, double size, const QColor& ink) {
    // Fonts do not scale well below one pixel, so the text is drawn in real pixels.
    const QTransform t = p.worldTransform();
    // The transform was copied before the reset because the rectangle and font size must still be
    // converted with it. The save and restore pair brings the unit square back for whatever is
    // drawn next.
    p.save();
    p.resetTransform();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // The vertical scale turns the size into pixels: 0.5 in a box 40 pixels high gives 20. Very
    // small boxes get at least 6 pixels, even if the text then outgrows its rectangle.
    f.setPixelSize(std::max(6, int(std::round(size * t.m22()))));
    p.setFont(f);
    p.setPen(ink);
    p.drawText(t.mapRect(r), Qt::AlignCenter, s);
    p.restore();
}

void gear(QPainter& p, const QColor& ink) {
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth takes four points, two on the outer radius and two on the inner. The half
        // step back places the first two at -5.625 and +5.625 degrees, so a tooth is centred on
        // the right-hand axis.
        const double a = i * 2 * M_PI / (teeth * 4) - M_PI / (teeth * 4);
        const double r = (i % 4 < 2) ? 0.47 : 0.35;
        const QPointF pt(0.5 + std::cos(a) * r, 0.5 + std::sin(a) * r);
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    path.addEllipse(QPointF(0.5, 0.5), 0.14, 0.14);
    // With the odd-even rule the circle inside the outline becomes a real hole, through which the
    // button shows.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(path);
}

void tree(QPainter& p, QPointF top, double s, const QColor& ink) {
    const QPointF kids[3] = {top + QPointF(-0.3, 0.5) * s, top + QPointF(0, 0.55) * s,
                             top + QPointF(0.3, 0.5) * s};
    // The links are drawn before the dots so that the dots cover their ends. Their width does not
    // follow s, so small trees have relatively thicker links.
    p.setPen(line(ink, Stroke * 0.8));
    for (const QPointF& k : kids)
        p.drawLine(top, k);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(top, 0.13 * s, 0.13 * s);
    for (const QPointF& k : kids)
        p.drawEllipse(k, 0.1 * s, 0.1 * s);
}

} // namespace

void paintGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& ink) {
    if (g == Glyph::None)
        return;
    // Pen, brush, transform and hints all change below. No clip is set, so symbols may reach
    // slightly outside the box, and a box that is not square stretches them.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(box.width(), box.height());
    p.setBrush(Qt::NoBrush);
    switch (g) {
    case Glyph::None:
        break;
    case Glyph::Back: {
        QPainterPath path;
        path.moveTo(0.78, 0.85);
        path.lineTo(0.78, 0.5);
        // Angle 0 is the right end of the ellipse, (0.78, 0.5), exactly where the previous line
        // stopped; half a turn over the top ends at (0.24, 0.5).
        path.arcTo(QRectF(0.24, 0.18, 0.54, 0.64), 0, 180);
        path.lineTo(0.24, 0.58);
        p.setPen(line(ink, Stroke * 1.1));
        p.drawPath(path);
        arrowHead(p, QPointF(0.24, 0.86), QPointF(0.24, 0.5), 0.24, ink);
        break;
    }
    case Glyph::Edit: {
        QPolygonF pencil;
        pencil << QPointF(0.12, 0.88) << QPointF(0.2, 0.62) << QPointF(0.66, 0.16)
               << QPointF(0.84, 0.34) << QPointF(0.38, 0.8);
        p.setPen(line(ink, Stroke * 0.7));
        p.setBrush(faint(ink, 110));
        p.drawPolygon(pencil);
        p.drawLine(QPointF(0.2, 0.62), QPointF(0.38, 0.8));
        p.drawLine(QPointF(0.56, 0.26), QPointF(0.74, 0.44));
        p.setPen(line(ink));
        p.drawLine(QPointF(0.52, 0.9), QPointF(0.9, 0.9));
        break;
    }
    case Glyph::Gear:
        gear(p, ink);
        break;
    case Glyph::Person:
        person(p, QPointF(0.5, 0.3), 1.0, ink);
        break;
    case Glyph::Star:
        p.setPen(line(ink, Stroke * 0.5));
        p.setBrush(ink);
        // The centre sits below the middle because the lower points reach less far than the top
        // one: the star spans about 0.06 to 0.93.
        p.drawPolygon(starPolygon(QPointF(0.5, 0.54), 0.48, 0.2));
        break;
    case Glyph::Open: {
        p.setPen(line(ink));
        QPolygonF tray;
        tray << QPointF(0.12, 0.55) << QPointF(0.12, 0.88) << QPointF(0.88, 0.88)
             << QPointF(0.88, 0.55);
        p.drawPolyline(tray);
        // The stem ends at 0.3, inside the head whose base is at 0.34, so its round cap stays
        // hidden.
        p.drawLine(QPointF(0.5, 0.72), QPointF(0.5, 0.3));
        arrowHead(p, QPointF(0.5, 0.06), QPointF(0.5, 0.5), 0.28, ink);
        break;
    }
    case Glyph::Branches:
        tree(p, QPointF(0.5, 0.22), 1.15, ink);
        break;
    case Glyph::Document1:
    case Glyph::Document2:
        page(p, QRectF(0.2, 0.06, 0.6, 0.88), ink, false);
        // The digit's area starts at 0.26, just below the fold, which ends at 0.24.
        text(p, QRectF(0.2, 0.26, 0.6, 0.66),
             g == Glyph::Document1 ? QStringLiteral("1") : QStringLiteral("2"), 0.5, ink);
        break;
    case Glyph::Folder: {
        QPainterPath folder;
        folder.moveTo(0.08, 0.22);
        folder.lineTo(0.38, 0.22);
        folder.lineTo(0.47, 0.32);
        folder.lineTo(0.92, 0.32);
        folder.lineTo(0.92, 0.82);
        folder.lineTo(0.08, 0.82);
        folder.closeSubpath();
        p.setPen(line(ink, Stroke * 0.7));
        p.setBrush(faint(ink, 120));
        p.drawPath(folder);
        p.drawLine(QPointF(0.08, 0.42), QPointF(0.92, 0.42));
        break;
    }
    case Glyph::Play: {
        QPolygonF tri;
        tri << QPointF(0.28, 0.14) << QPointF(0.28, 0.86) << QPointF(0.86, 0.5);
        p.setPen(line(ink, Stroke * 0.6));
        p.setBrush(ink);
        p.drawPolygon(tri);
        break;
    }
    case Glyph::Catalogue: {
        p.setPen(line(ink, Stroke * 0.7));
        p.setBrush(faint(ink, 50));
        p.drawRoundedRect(QRectF(0.04, 0.16, 0.92, 0.68), 0.12, 0.12);
        text(p, QRectF(0.04, 0.16, 0.92, 0.68), QStringLiteral("А–Я"), 0.4, ink);
        break;
    }
    case Glyph::Search: // a magnifying glass
        p.setPen(line(ink));
        p.setBrush(faint(ink, 50));
        p.drawEllipse(QPointF(0.42, 0.42), 0.26, 0.26);
        p.setPen(line(ink, Stroke * 1.6));
        // The handle starts just outside the lens outline, which crosses the diagonal at about
        // 0.604, and the thick round cap joins the two.
        p.drawLine(QPointF(0.62, 0.62), QPointF(0.88, 0.88));
        break;
    case Glyph::Terms:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (double y : {0.22, 0.5, 0.78})
            p.drawEllipse(QPointF(0.16, y), 0.08, 0.08);
        p.setPen(line(ink));
        for (double y : {0.22, 0.5, 0.78})
            p.drawLine(QPointF(0.34, y), QPointF(0.88, y));
        break;
    case Glyph::Name:
        p.setPen(line(ink, Stroke * 0.7));
        p.setBrush(faint(ink, 50));
        p.drawRoundedRect(QRectF(0.04, 0.24, 0.92, 0.52), 0.1, 0.1);
        text(p, QRectF(0.06, 0.24, 0.62, 0.52), QStringLiteral("Аб"), 0.38, ink);
        p.setPen(line(ink, Stroke * 0.7));
        p.drawLine(QPointF(0.78, 0.34), QPointF(0.78, 0.66));
        break;
    case Glyph::Documents:
        page(p, QRectF(0.34, 0.04, 0.54, 0.7), ink, false);
        // The lined sheet is drawn second so that it lies in front; its fill is translucent, so
        // the rear sheet shows through.
        page(p, QRectF(0.12, 0.26, 0.54, 0.7), ink, true);
        break;
    case Glyph::Program: {
        p.setPen(line(ink, Stroke * 0.7));
        // The frame stays hollow because the brush is still the empty one set before the switch.
        p.drawRoundedRect(QRectF(0.06, 0.14, 0.88, 0.72), 0.06, 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(0.06, 0.14, 0.88, 0.16));
        QPolygonF tri;
        tri << QPointF(0.4, 0.42) << QPointF(0.4, 0.76) << QPointF(0.66, 0.59);
        p.drawPolygon(tri);
        break;
    }
    case Glyph::Palette: {
        QPainterPath board;
        board.addEllipse(QRectF(0.04, 0.14, 0.92, 0.74));
        QPainterPath thumb;
        thumb.addEllipse(QPointF(0.62, 0.68), 0.09, 0.08);
        p.setPen(line(ink, Stroke * 0.6));
        p.setBrush(faint(ink, 90));
        // Subtracting the thumb hole leaves it unpainted instead of covering it with a guessed
        // background colour.
        p.drawPath(board.subtracted(thumb));
        p.setPen(Qt::NoPen);
        // These four colours are fixed and ignore ink.
        const QColor paints[4] = {QColor(255, 80, 70), QColor(255, 220, 60), QColor(90, 230, 110),
                                  QColor(90, 170, 255)};
        const QPointF spots[4] = {{0.26, 0.42}, {0.45, 0.3}, {0.68, 0.36}, {0.3, 0.66}};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(paints[i]);
            p.drawEllipse(spots[i], 0.085, 0.085);
        }
        break;
    }
    case Glyph::Tests:
        for (double y : {0.25, 0.68}) {
            p.setPen(line(ink, Stroke * 0.7));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.08, y - 0.15, 0.3, 0.3));
            p.setPen(line(ink, Stroke));
            QPolygonF tick;
            tick << QPointF(0.13, y) << QPointF(0.22, y + 0.09) << QPointF(0.42, y - 0.2);
            p.drawPolyline(tick);
            p.drawLine(QPointF(0.52, y), QPointF(0.92, y));
        }
        break;
    case Glyph::Swap:
        p.setPen(line(ink));
        p.drawLine(QPointF(0.1, 0.32), QPointF(0.7, 0.32));
        arrowHead(p, QPointF(0.92, 0.32), QPointF(0.1, 0.32), 0.26, ink);
        // The arrow head has just switched the pen off, so without this the second shaft would be
        // invisible.
        p.setPen(line(ink));
        p.drawLine(QPointF(0.3, 0.7), QPointF(0.9, 0.7));
        arrowHead(p, QPointF(0.08, 0.7), QPointF(0.9, 0.7), 0.26, ink);
        break;
    case Glyph::SwapBranches: {
        tree(p, QPointF(0.2, 0.42), 0.55, ink);
        tree(p, QPointF(0.8, 0.42), 0.55, ink);
        QPainterPath over;
        over.moveTo(0.22, 0.22);
        // The control point is above the box, but the curve only approaches it: halfway along, y
        // is 0.075.
        over.quadTo(0.5, -0.04, 0.72, 0.16);
        p.setPen(line(ink, Stroke * 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(over);
        arrowHead(p, QPointF(0.84, 0.26), QPointF(0.66, 0.1), 0.2, ink);
        QPainterPath under;
        under.moveTo(0.78, 0.9);
        under.quadTo(0.5, 1.08, 0.28, 0.94);
        p.setPen(line(ink, Stroke * 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(under);
        arrowHead(p, QPointF(0.15, 0.86), QPointF(0.34, 0.98), 0.2, ink);
        break;
    }
    case Glyph::ToMark:
        p.setPen(line(ink, Stroke * 1.2));
        // This shaft starts left of the box on purpose of its coordinates, at -0.08, and relies on
        // there being no clipping.
        p.drawLine(QPointF(-0.08, 0.52), QPointF(0.26, 0.52));
        arrowHead(p, QPointF(0.44, 0.52), QPointF(-0.08, 0.52), 0.26, ink);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(starPolygon(QPointF(0.76, 0.54), 0.36, 0.15));
        break;
    case Glyph::Trash: {
        p.setPen(line(ink, Stroke * 0.8));
        p.drawLine(QPointF(0.12, 0.22), QPointF(0.88, 0.22));
        // Still hollow here; the tint is set only for the can below.
        p.drawRect(QRectF(0.38, 0.08, 0.24, 0.14));
        QPolygonF can;
        can << QPointF(0.2, 0.3) << QPointF(0.8, 0.3) << QPointF(0.72, 0.92) << QPointF(0.28, 0.92);
        p.setBrush(faint(ink, 70));
        p.drawPolygon(can);
        for (double x : {0.38, 0.5, 0.62})
            p.drawLine(QPointF(x, 0.42), QPointF(x, 0.8));
        break;
    }
    case Glyph::Plus:
        p.setPen(line(ink, Stroke * 1.8));
        p.drawLine(QPointF(0.5, 0.14), QPointF(0.5, 0.86));
        p.drawLine(QPointF(0.14, 0.5), QPointF(0.86, 0.5));
        break;
    case Glyph::MoveHere:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(starPolygon(QPointF(0.5, 0.2), 0.2, 0.08));
        p.setPen(line(ink, Stroke * 1.2));
        p.drawLine(QPointF(0.5, 0.4), QPointF(0.5, 0.6));
        arrowHead(p, QPointF(0.5, 0.82), QPointF(0.5, 0.4), 0.24, ink);
        p.setPen(line(ink, Stroke * 0.9));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0.16, 0.7, 0.68, 0.24));
        break;
    case Glyph::AttachProfile:
        person(p, QPointF(0.38, 0.3), 0.85, ink);
        p.setPen(line(ink, Stroke * 1.2));
        p.drawLine(QPointF(0.8, 0.52), QPointF(0.8, 0.92));
        p.drawLine(QPointF(0.6, 0.72), QPointF(1.0, 0.72));
        break;
    case Glyph::Progress: // rising bars on a base line
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int i = 0; i < 3; ++i) {
            // Heights are 0.3, 0.55 and 0.8, each measured up from 0.88 so that the bars share one
            // foot.
            const double h = 0.3 + 0.25 * i;
            p.drawRect(QRectF(0.12 + 0.28 * i, 0.88 - h, 0.2, h));
        }
        p.setPen(line(ink, Stroke * 0.7));
        p.drawLine(QPointF(0.04, 0.92), QPointF(0.96, 0.92));
        break;
    }
    p.restore();
}

} // namespace orv::data
