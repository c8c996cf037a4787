/*
 * Paints the sample profile's pictures with QPainter, one function per motif. paintMotif makes a
 * black image, looks the function up in a table by the enum value and hands it a fresh painter.
 * The motifs build on a few helpers: a soft glow, a shaded ball, a star outline, a leaf and a
 * ringed planet. Within a motif the order of calls is the depth order, later shapes covering
 * earlier ones. The painter's pen and brush are shared state that helpers such as glow and ball
 * change, so a motif sets its own again after calling them.
 */
#include "make-data/demo.h"

#include "make-data/glyphs.h"
#include "make-data/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <random>

namespace orv::data {

namespace {

// Centre for motifs built around one point. It and the other coordinates here are fixed pixels of
// the largest pictogram; nothing is scaled, so a change to pictogramSize(3) would leave the
// drawings off centre or cut off.
const QPointF C(195.5, 149.5);

// A disc that fades from the given colour to nothing at radius r. The colour's alpha sets the
// strength in the middle: with 120, about 60 is left halfway out. Leaves the painter without a pen
// and with the gradient as brush.
void glow(QPainter& p, QPointF at, double r, QColor colour) {
    QRadialGradient g(at, r);
    g.setColorAt(0, colour);
    // Only the alpha goes to 0 and the colour stays, so the rim fades out without turning black.
    colour.setAlpha(0);
    g.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(at, r, r);
}

// A disc shaded like a sphere lit from the upper left. Like glow, it leaves no pen and a gradient
// brush behind.
void ball(QPainter& p, QPointF at, double r, QColor colour) {
    // The light spot is shifted by 0.35 r both ways, about half a radius. For r = 100 the gradient
    // ends 130 from that spot while the far rim is about 149 away, so the lower right edge is
    // fully dark and the upper left edge stays lighter than the plain colour.
    QRadialGradient g(at + QPointF(-r * 0.35, -r * 0.35), r * 1.3);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(0.6, colour);
    g.setColorAt(1, colour.darker(220));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(at, r, r);
}

// Outline of a star with one tip pointing up, since y grows downwards and the first angle is -90
// degrees. Even corners lie on the outer radius and odd ones on the inner: five points give ten
// corners, 36 degrees apart.
QPolygonF star(QPointF c, double outer, double inner, int points = 5) {
    QPolygonF s;
    for (int i = 0; i < points * 2; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points;
        const double r = i % 2 ? inner : outer;
        s << QPointF(c.x() + std::cos(a) * r, c.y() + std::sin(a) * r);
    }
    return s;
}

void science(QPainter& p) {
    // An open book with a star rising from it.
    glow(p, QPointF(195, 95), 90, QColor(255, 220, 120, 120));
    p.setPen(QPen(QColor(255, 230, 140), 3));
    p.setBrush(QColor(255, 220, 90));
    p.drawPolygon(star(QPointF(195, 95), 46, 19));
    const QColor paper(240, 240, 255), edge(120, 170, 255);
    p.setPen(QPen(edge, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    // The two pages are mirror images about x = 195 and share the spine from (195, 180) to (195,
    // 250). Moving a point of one means moving its partner: 85 pairs with 305, 120 with 270.
    QPainterPath left, right;
    left.moveTo(195, 180);
    left.cubicTo(160, 160, 120, 160, 85, 175);
    left.lineTo(85, 245);
    left.cubicTo(120, 232, 160, 232, 195, 250);
    left.closeSubpath();
    right.moveTo(195, 180);
    right.cubicTo(230, 160, 270, 160, 305, 175);
    right.lineTo(305, 245);
    right.cubicTo(270, 232, 230, 232, 195, 250);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(QColor(90, 120, 190), 3));
    for (int i = 0; i < 3; ++i) {
        // Text lines slope towards the spine like the pages: the first left one runs from y = 190
        // to 192, and the right one mirrors it.
        p.drawLine(QPointF(105, 190 + i * 16), QPointF(180, 196 + i * 16 - 4));
        p.drawLine(QPointF(210, 196 + i * 16 - 4), QPointF(285, 190 + i * 16));
    }
}

void physics(QPainter& p) {
    glow(p, C, 60, QColor(255, 120, 60, 140));
    p.setBrush(Qt::NoBrush);
    const QColor orbits[3] = {QColor(80, 200, 255), QColor(120, 255, 170), QColor(255, 120, 230)};
    for (int i = 0; i < 3; ++i) {
        // Saving and restoring around each turn keeps the rotations from adding up. Steps of 60
        // degrees spread three orbits evenly, because an ellipse looks the same again after 180.
        p.save();
        p.translate(C);
        p.rotate(i * 60);
        p.setPen(QPen(orbits[i], 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), 128, 40);
        // The position uses the orbit's own radii, 128 and 40, inside the turned coordinates, so
        // the ball sits exactly on its line. For i = 0 that is about (98, 26) from the centre. The
        // angles are radians, while rotate takes degrees.
        ball(p, QPointF(std::cos(i * 2.1 + 0.7) * 128, std::sin(i * 2.1 + 0.7) * 40), 11,
             orbits[i]);
        p.restore();
    }
    ball(p, C + QPointF(-9, -7), 17, QColor(255, 80, 60));
    ball(p, C + QPointF(10, -4), 17, QColor(120, 150, 255));
    ball(p, C + QPointF(0, 10), 17, QColor(255, 80, 60));
}

void mechanics(QPainter& p) {
    // The boxes overlap so that the gears appear to mesh: the first reaches x = 250 and the second
    // starts at 222.
    paintGlyph(p, Glyph::Gear, QRectF(80, 45, 170, 170), QColor(255, 170, 40));
    paintGlyph(p, Glyph::Gear, QRectF(222, 120, 110, 110), QColor(170, 200, 235));
    paintGlyph(p, Glyph::Gear, QRectF(150, 190, 70, 70), QColor(120, 230, 140));
}

void newton(QPainter& p) {
    // An apple falling, and the arrow of the force that pulls it.
    p.setPen(QPen(QColor(120, 200, 255), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(300, 60), QPointF(300, 200));
    QPolygonF head;
    // The head starts at y = 198, just above the end of the shaft, and hides its round cap.
    head << QPointF(300, 240) << QPointF(278, 198) << QPointF(322, 198);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 200, 255));
    p.drawPolygon(head);
    QPainterPath apple;
    // Four curves that start and end at the dent (170, 95), where the stem is attached; the point
    // (170, 232) forms the dent at the bottom. No pen is set at this stage, so the apple has no
    // outline.
    apple.moveTo(170, 95);
    apple.cubicTo(120, 60, 70, 110, 90, 170);
    apple.cubicTo(105, 225, 150, 250, 170, 232);
    apple.cubicTo(190, 250, 235, 225, 250, 170);
    apple.cubicTo(270, 110, 220, 60, 170, 95);
    QRadialGradient red(QPointF(140, 130), 130);
    red.setColorAt(0, QColor(255, 120, 100));
    red.setColorAt(0.5, QColor(230, 30, 30));
    red.setColorAt(1, QColor(110, 0, 0));
    p.setBrush(red);
    p.drawPath(apple);
    p.setPen(QPen(QColor(140, 90, 40), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(170, 95), QPointF(178, 60));
    QPainterPath leaf;
    leaf.moveTo(180, 72);
    leaf.quadTo(205, 40, 240, 50);
    leaf.quadTo(215, 82, 180, 72);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 210, 80));
    p.drawPath(leaf);
}

void optics(QPainter& p) {
    const QPointF a(195, 65), b(120, 215), c(270, 215);
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 175), QPointF(160, 140));
    const QColor rainbow[6] = {QColor(255, 40, 40), QColor(255, 150, 30), QColor(255, 240, 40),
                               QColor(60, 220, 60), QColor(60, 140, 255), QColor(170, 70, 255)};
    for (int i = 0; i < 6; ++i) {
        // The bands are 9 wide and start only 3 apart, so they merge near the prism, then spread
        // to 22 apart at the right edge with dark gaps between them.
        p.setPen(QPen(rainbow[i], 9, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(228, 145 + i * 3), QPointF(340, 105 + i * 22));
    }
    // Drawn after the rays, whose inner ends lie within the triangle. At alpha 200 the fill mostly
    // covers them, so the light seems to enter and leave through the glass.
    QPolygonF prism;
    prism << a << b << c;
    p.setPen(QPen(QColor(200, 230, 255), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(90, 130, 200, 200));
    p.drawPolygon(prism);
}

void electricity(QPainter& p) {
    glow(p, C, 140, QColor(255, 230, 60, 110));
    QPolygonF bolt;
    bolt << QPointF(225, 35) << QPointF(135, 165) << QPointF(190, 165) << QPointF(160, 265)
         << QPointF(260, 125) << QPointF(205, 125) << QPointF(240, 35);
    p.setPen(QPen(QColor(255, 255, 200), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 215, 0));
    p.drawPolygon(bolt);
}

void chemistry(QPainter& p) {
    QPainterPath flask;
    flask.moveTo(170, 50);
    flask.lineTo(170, 120);
    flask.lineTo(100, 245);
    flask.quadTo(95, 258, 110, 258);
    flask.lineTo(280, 258);
    flask.quadTo(295, 258, 290, 245);
    flask.lineTo(220, 120);
    flask.lineTo(220, 50);
    QPainterPath liquid;
    liquid.addRect(QRectF(80, 170, 230, 100));
    // The flask path stays open at the top so that its outline leaves the mouth free. The liquid
    // needs a closed shape, hence this copy; intersecting it with the rectangle keeps what lies
    // below y = 170.
    QPainterPath body = flask;
    body.closeSubpath();
    QLinearGradient green(0, 170, 0, 260);
    green.setColorAt(0, QColor(120, 255, 120));
    green.setColorAt(1, QColor(20, 150, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPath(body.intersected(liquid));
    p.setBrush(QColor(220, 255, 220));
    // Three bubbles are in the liquid, and the two at y = 150 and 95 have risen above its surface.
    for (const QPointF& b : {QPointF(170, 215), QPointF(200, 195), QPointF(225, 230),
                             QPointF(185, 150), QPointF(205, 95)})
        p.drawEllipse(b, 7, 7);
    p.setPen(QPen(QColor(220, 240, 255), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without clearing the brush, drawing the flask would fill it and hide the liquid.
    p.setBrush(Qt::NoBrush);
    p.drawPath(flask);
    p.drawLine(QPointF(158, 50), QPointF(232, 50));
}

void inorganic(QPainter& p) {
    // A salt crystal: two kinds of ions on a lattice.
    const double dx = 50, dy = 40;
    p.setPen(QPen(QColor(160, 170, 200), 4));
    // The lattice lines go first so that the ions cover the crossings. Radii 18 and 12 add up to
    // 30, less than the smaller spacing of 40, so lines stay visible between neighbours.
    for (int i = -2; i <= 2; ++i) {
        p.drawLine(C + QPointF(i * dx, -2 * dy), C + QPointF(i * dx, 2 * dy));
        p.drawLine(C + QPointF(-2 * dx, i * dy), C + QPointF(2 * dx, i * dy));
    }
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            // Large and small alternate like the squares of a chessboard. The test also works for
            // negative sums: -3 % 2 is -1, which is not 0, so that ion is small.
            const bool big = (i + j) % 2 == 0;
            ball(p, C + QPointF(i * dx, j * dy), big ? 18 : 12,
                 big ? QColor(90, 230, 110) : QColor(190, 110, 255));
        }
}

void organic(QPainter& p) {
    // Corners every 60 degrees, starting at 30, which gives a hexagon with a corner at the top and
    // at the bottom. The inner circle, the usual sign for a benzene ring, has radius 56 and fits
    // well inside the sides, which are about 82 from the centre.
    QPolygonF ring;
    for (int i = 0; i < 6; ++i)
        ring << C + QPointF(std::cos(i * M_PI / 3 + M_PI / 6) * 95,
                            std::sin(i * M_PI / 3 + M_PI / 6) * 95);
    p.setPen(QPen(QColor(120, 220, 255), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(ring);
    p.setPen(QPen(QColor(255, 140, 200), 6));
    p.drawEllipse(C, 56, 56);
    for (const QPointF& atom : ring)
        ball(p, atom, 14, QColor(170, 170, 190));
}

// Draws the leaf along the x axis from its base and lets the painter turn it. The angle is in
// degrees and positive is clockwise, so -38 points up to the right, and 210 mirrors -30 to the
// left. All sizes follow from length, and the painter's state is restored at the end.
void leafShape(QPainter& p, QPointF base, double length, double angle, QColor colour) {
    p.save();
    p.translate(base);
    p.rotate(angle);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    leaf.cubicTo(length * 0.3, -length * 0.35, length * 0.8, -length * 0.3, length, 0);
    leaf.cubicTo(length * 0.8, length * 0.3, length * 0.3, length * 0.35, 0, 0);
    QLinearGradient g(0, -length * 0.3, 0, length * 0.3);
    g.setColorAt(0, colour.lighter(140));
    g.setColorAt(1, colour.darker(160));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(leaf);
    p.setPen(QPen(colour.lighter(180), length / 60));
    p.drawLine(QPointF(0, 0), QPointF(length * 0.95, 0));
    // Five pairs of veins, at 0.2, 0.35, 0.5, 0.65 and 0.8. The limit lies between 0.8 and the
    // next step 0.95, so rounding in the sum can't add or drop a pair.
    for (double t = 0.2; t < 0.85; t += 0.15) {
        p.drawLine(QPointF(length * t, 0), QPointF(length * (t + 0.12), -length * 0.13));
        p.drawLine(QPointF(length * t, 0), QPointF(length * (t + 0.12), length * 0.13));
    }
    p.restore();
}

void biology(QPainter& p) {
    p.setPen(QPen(QColor(140, 100, 50), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(95, 250), QPointF(130, 215));
    leafShape(p, QPointF(125, 220), 215, -38, QColor(60, 200, 70));
}

void botany(QPainter& p) {
    p.setPen(QPen(QColor(60, 180, 70), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(195, 140), QPointF(195, 270));
    leafShape(p, QPointF(195, 235), 70, -30, QColor(60, 190, 70));
    leafShape(p, QPointF(195, 255), 70, 210, QColor(60, 190, 70));
    for (int i = 0; i < 8; ++i) {
        p.save();
        // Move first, then turn: in the other order the petals would circle the picture's corner
        // instead of the flower's middle.
        p.translate(195, 110);
        p.rotate(i * 45);
        QRadialGradient petal(QPointF(45, 0), 45);
        petal.setColorAt(0, QColor(255, 170, 220));
        petal.setColorAt(1, QColor(220, 50, 140));
        p.setPen(Qt::NoPen);
        p.setBrush(petal);
        // A petal reaches from 4 to 80 pixels off the middle. The ball of radius 22 drawn
        // afterwards hides the inner ends, and the petal pointing down hides the top of the stem.
        p.drawEllipse(QPointF(42, 0), 38, 17);
        p.restore();
    }
    ball(p, QPointF(195, 110), 22, QColor(255, 210, 40));
}

void zoology(QPainter& p) {
    const QColor paw(255, 170, 80);
    ball(p, QPointF(195, 185), 58, paw);
    const QPointF toes[4] = {{118, 118}, {165, 78}, {226, 78}, {272, 118}};
    // Each toe is a ball of its own, lit from the same side as the pad.
    for (const QPointF& t : toes)
        ball(p, t, 26, paw);
}

void genetics(QPainter& p) {
    const double left = 85, right = 305;
    QPainterPath a, b;
    for (int i = 0; i <= 100; ++i) {
        const double x = left + (right - left) * i / 100.0;
        // Three half waves over the width. The strands mirror each other about y = 150, so they
        // cross wherever the sine is 0: at both ends and at one and two thirds of the way.
        const double phase = i / 100.0 * 3 * M_PI;
        const QPointF pa(x, 150 + std::sin(phase) * 70), pb(x, 150 - std::sin(phase) * 70);
        // The first point has to be a moveTo, otherwise the path would begin with a line from (0,
        // 0).
        i ? a.lineTo(pa) : a.moveTo(pa);
        i ? b.lineTo(pb) : b.moveTo(pb);
        // A rung at every sixth step, i = 3, 9, 15 and so on, with colours alternating because i %
        // 12 is 3 or 9. Rungs are drawn at once and the strands after the loop, so the strands
        // cover their ends.
        if (i % 6 == 3) {
            p.setPen(QPen(i % 12 == 3 ? QColor(120, 255, 150) : QColor(255, 230, 90), 5));
            p.drawLine(pa, pb);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(80, 160, 255), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(a);
    p.setPen(QPen(QColor(255, 90, 110), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(b);
}

void ringedPlanet(QPainter& p, QPointF at, double r) {
    p.save();
    p.translate(at);
    p.rotate(-18);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 200, 140), 9));
    // drawArc counts in sixteenths of a degree, counterclockwise from the right, so 0 to 180 * 16
    // is the upper half. The order makes the ring pass around the planet: upper half, ball and its
    // stripes, then the lower half.
    p.drawArc(QRectF(-r * 2, -r * 0.55, r * 4, r * 1.1), 0, 180 * 16); // ring behind
    ball(p, QPointF(0, 0), r, QColor(230, 180, 100));
    p.setPen(QPen(QColor(160, 110, 60, 150), 5));
    p.drawLine(QPointF(-r * 0.9, -r * 0.3), QPointF(r * 0.9, -r * 0.3));
    p.drawLine(QPointF(-r * 0.95, r * 0.15), QPointF(r * 0.95, r * 0.15));
    p.setPen(QPen(QColor(240, 215, 160), 9));
    p.drawArc(QRectF(-r * 2, -r * 0.55, r * 4, r * 1.1), 180 * 16, 180 * 16); // ring in front
    p.restore();
}

void astronomy(QPainter& p) {
    ringedPlanet(p, C, 68);
}

void solarSystem(QPainter& p) {
    const QPointF sun(120, 150);
    // The sun stands left of centre, so the two widest orbits run off the left edge: 120 - 170 is
    // already negative.
    glow(p, sun, 95, QColor(255, 200, 40, 200));
    ball(p, sun, 42, QColor(255, 200, 40));
    p.setBrush(Qt::NoBrush);
    const struct {
        double r;
        double a;
        double size;
        QColor colour;
    } planets[] = {{75, -0.6, 8, QColor(200, 170, 150)},
                   {120, 0.5, 12, QColor(80, 150, 255)},
                   {170, -0.25, 11, QColor(255, 90, 60)},
                   {220, 0.15, 20, QColor(240, 190, 120)}};
    for (const auto& pl : planets) {
        // Set again in every round, because ball removes the pen and leaves its gradient as brush,
        // which would fill the next orbit.
        p.setPen(QPen(QColor(140, 160, 220, 160), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(sun, pl.r, pl.r * 0.55);
        // The height is squeezed by the same 0.55 as the orbit, which keeps the planet on its
        // line. The second one lands about 105 right of the sun and 32 below it.
        ball(p, sun + QPointF(std::cos(pl.a) * pl.r, std::sin(pl.a) * pl.r * 0.55), pl.size,
             pl.colour);
    }
}

void moon(QPainter& p) {
    QPainterPath disc, bite;
    disc.addEllipse(C, 105, 105);
    bite.addEllipse(C + QPointF(58, -30), 95, 95);
    QRadialGradient g(C + QPointF(-40, -20), 150);
    g.setColorAt(0, QColor(250, 250, 235));
    g.setColorAt(1, QColor(140, 140, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Cutting a shifted circle out of the disc leaves the crescent open to the upper right, about
    // 75 pixels thick at its widest. The craters below are placed to lie wholly on it, so they
    // need no clipping.
    const QPainterPath crescent = disc.subtracted(bite);
    p.drawPath(crescent);
    p.setBrush(QColor(120, 120, 130));
    for (const QPointF& c : {QPointF(130, 120), QPointF(150, 205), QPointF(112, 170)})
        p.drawEllipse(c, 11, 11);
    p.setBrush(QColor(255, 255, 255));
    for (const QPointF& s : {QPointF(270, 90), QPointF(300, 180), QPointF(250, 230)})
        p.drawPolygon(star(s, 12, 5));
}

void mars(QPainter& p) {
    ball(p, C, 100, QColor(220, 80, 40));
    p.setPen(Qt::NoPen);
    // Partly transparent, so the shading of the ball still shows through the dark patches.
    p.setBrush(QColor(140, 40, 20, 170));
    p.drawEllipse(QPointF(160, 140), 40, 18);
    p.drawEllipse(QPointF(230, 185), 30, 14);
    p.drawEllipse(QPointF(215, 110), 18, 9);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QPointF(195, 58), 34, 10);
}

void stars(QPainter& p) {
    const struct {
        QPointF at;
        double r;
        QColor colour;
    } list[] = {{{195, 140}, 62, QColor(255, 235, 120)},
                {{100, 95}, 30, QColor(180, 210, 255)},
                {{295, 105}, 26, QColor(255, 190, 140)},
                {{120, 215}, 22, QColor(255, 255, 255)},
                {{280, 205}, 34, QColor(160, 255, 220)}};
    for (const auto& s : list) {
        // The halo has the star's own colour at alpha 120 and reaches half as far again as the
        // tips. It comes before the brush is set, because glow replaces the brush.
        glow(p, s.at, s.r * 1.5, QColor(s.colour.red(), s.colour.green(), s.colour.blue(), 120));
        p.setPen(Qt::NoPen);
        p.setBrush(s.colour);
        p.drawPolygon(star(s.at, s.r, s.r * 0.42));
    }
}

void galaxies(QPainter& p) {
    glow(p, C, 60, QColor(255, 230, 200, 230));
    // A fixed seed makes the scatter the same on each run. The generator's numbers are laid down
    // by the C++ standard but those of normal_distribution are not, so another standard library
    // may give a slightly different picture.
    std::mt19937 random(5);
    std::normal_distribution<double> jitter(0, 6);
    p.setPen(Qt::NoPen);
    for (int arm = 0; arm < 2; ++arm)
        for (int i = 0; i < 140; ++i) {
            // t runs from 0 to just under 3.2 along an arm. The radius grows from 18 to about 151
            // while the angle covers nearly a full turn, and the second arm is the first turned by
            // half a circle. The dots shrink outwards from 6 to about 2.5.
            const double t = i / 140.0 * 3.2;
            const double r = 18 + 42 * t;
            const double a = t * 1.9 + arm * M_PI;
            const QPointF at(C.x() + std::cos(a) * r * 1.15 + jitter(random),
                             C.y() + std::sin(a) * r * 0.75 + jitter(random));
            const QColor c = i % 3 ? QColor(150, 120, 255, 200) : QColor(200, 230, 255, 230);
            p.setBrush(c);
            const double size = 2.5 + 3.5 * (1 - t / 3.2);
            p.drawEllipse(at, size, size);
        }
}

void geography(QPainter& p) {
    QPainterPath globe;
    globe.addEllipse(C, 110, 110);
    QRadialGradient sea(C + QPointF(-35, -35), 170);
    sea.setColorAt(0, QColor(90, 170, 255));
    sea.setColorAt(1, QColor(10, 50, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawPath(globe);
    p.save();
    // The land and the grid are drawn without regard to the edge and cut off here. The parallels,
    // for instance, are all 220 long, though the globe is only about 184 wide at 60 above or below
    // the middle.
    p.setClipPath(globe);
    p.setBrush(QColor(70, 200, 90));
    QPainterPath land;
    land.moveTo(110, 90);
    land.cubicTo(150, 60, 200, 80, 190, 120);
    land.cubicTo(180, 150, 140, 140, 150, 190);
    land.cubicTo(155, 230, 120, 250, 100, 200);
    land.cubicTo(80, 160, 80, 110, 110, 90);
    land.moveTo(230, 140);
    land.cubicTo(260, 110, 310, 130, 300, 170);
    land.cubicTo(290, 220, 240, 230, 235, 195);
    land.cubicTo(232, 175, 215, 160, 230, 140);
    p.drawPath(land);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 230, 255, 120), 2));
    for (double w : {40.0, 80.0})
        p.drawEllipse(C, w, 110.0);
    p.drawLine(QPointF(C.x(), C.y() - 110), QPointF(C.x(), C.y() + 110));
    for (double y : {-60.0, 0.0, 60.0})
        p.drawLine(QPointF(C.x() - 110, C.y() + y), QPointF(C.x() + 110, C.y() + y));
    p.restore();
    // The outline comes after restore has lifted the clip; otherwise the outer half of its 4 pixel
    // line would be cut away.
    p.setPen(QPen(QColor(160, 210, 255), 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(globe);
}

void mountains(QPainter& p) {
    ball(p, QPointF(280, 80), 26, QColor(255, 200, 60));
    const struct {
        QPointF top;
        double half;
        QColor colour;
    } peaks[] = {{{140, 75}, 110, QColor(120, 110, 160)}, {{250, 115}, 95, QColor(90, 130, 120)}};
    for (const auto& m : peaks) {
        QPolygonF hill;
        hill << m.top << QPointF(m.top.x() + m.half, 250) << QPointF(m.top.x() - m.half, 250);
        p.setPen(Qt::NoPen);
        p.setBrush(m.colour);
        p.drawPolygon(hill);
        QPolygonF snow;
        const double s = 0.3;
        // s is the share of the slope under snow. For the first peak the right corner is (140 +
        // 33, 75 + 52.5) = (173, 127.5), exactly on the slope, as 250 is the foot of both hills.
        // The points in between make the lower edge ragged.
        snow << m.top << QPointF(m.top.x() + m.half * s, m.top.y() + (250 - m.top.y()) * s)
             << QPointF(m.top.x() + m.half * s * 0.3, m.top.y() + (250 - m.top.y()) * s * 0.8)
             << QPointF(m.top.x() - m.half * s * 0.2, m.top.y() + (250 - m.top.y()) * s)
             << QPointF(m.top.x() - m.half * s, m.top.y() + (250 - m.top.y()) * s * 0.9);
        p.setBrush(QColor(250, 250, 255));
        p.drawPolygon(snow);
    }
}

void oceans(QPainter& p) {
    const QColor waves[4] = {QColor(150, 220, 255), QColor(70, 160, 255), QColor(40, 110, 230),
                             QColor(20, 70, 190)};
    for (int row = 0; row < 4; ++row) {
        QPainterPath wave;
        const double y = 95 + row * 42;
        wave.moveTo(40, y);
        // Steps of 2 are exact in a double, so the last point is at 350. One wave is about 176
        // pixels long, and the shift of 30 per row keeps the crests from standing above one
        // another.
        for (double x = 40; x <= 350; x += 2)
            wave.lineTo(x, y + std::sin((x + row * 30) / 28.0) * 14);
        p.setPen(QPen(waves[row], 12, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    for (const QPointF& f : {QPointF(110, 85), QPointF(200, 92), QPointF(290, 80)})
        p.drawEllipse(f, 7, 5);
}

void geology(QPainter& p) {
    const QColor layers[5] = {QColor(120, 200, 90), QColor(210, 160, 90), QColor(230, 120, 60),
                              QColor(160, 100, 70), QColor(200, 190, 160)};
    QPainterPath block;
    block.addRoundedRect(QRectF(78, 68, 235, 165), 28, 28);
    p.save();
    p.setClipPath(block);
    for (int i = 0; i < 5; ++i) {
        QPainterPath band;
        // Bands are 33 apart, a fifth of the block's height of 165, but reach 60 down. Each one
        // covers the lower part of the band before it, so no gaps open between the curved edges,
        // and the clip trims the last.
        const double y = 68 + i * 33;
        band.moveTo(40, y + 10);
        band.cubicTo(150, y - 15, 240, y + 30, 350, y);
        band.lineTo(350, y + 60);
        band.lineTo(40, y + 60);
        band.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(layers[i]);
        p.drawPath(band);
    }
    // A fossil shell in the middle layer.
    p.setPen(QPen(QColor(255, 240, 210), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath spiral;
    for (int i = 0; i <= 120; ++i) {
        // Two and a half turns, with the radius growing from 3 to about 53, flattened to 0.8 in
        // height.
        const double a = i / 120.0 * 5 * M_PI;
        const double r = 3 + a * 3.2;
        const QPointF at(195 + std::cos(a) * r, 165 + std::sin(a) * r * 0.8);
        i ? spiral.lineTo(at) : spiral.moveTo(at);
    }
    p.drawPath(spiral);
    // Ends the clip and also brings back the empty brush the painter started with, so the block's
    // outline below is not filled over the layers.
    p.restore();
    p.setPen(QPen(QColor(240, 220, 190), 4));
    p.drawPath(block);
}

void minerals(QPainter& p) {
    // A cut gem: a flat table, the crown above the girdle, the pavilion down to a point.
    glow(p, C, 130, QColor(120, 220, 255, 90));
    const QPointF tl(160, 72), tr(230, 72), gl(100, 122), gm1(148, 122), gm2(195, 122),
        gm3(242, 122), gr(290, 122), culet(195, 262);
    // Five triangles for the crown, then four meeting in the culet. They share named corners, so
    // no gaps appear between them. colours runs parallel to this list and needs an entry for each
    // facet.
    const QPolygonF facets[] = {
        QPolygonF({gl, tl, gm1}),     QPolygonF({tl, gm2, gm1}),    QPolygonF({tl, tr, gm2}),
        QPolygonF({tr, gm3, gm2}),    QPolygonF({tr, gr, gm3}),     QPolygonF({gl, gm1, culet}),
        QPolygonF({gm1, gm2, culet}), QPolygonF({gm2, gm3, culet}), QPolygonF({gm3, gr, culet})};
    const QColor colours[] = {QColor(90, 200, 255),  QColor(150, 235, 255), QColor(200, 245, 255),
                              QColor(120, 215, 250), QColor(70, 170, 240),  QColor(60, 150, 235),
                              QColor(110, 190, 250), QColor(80, 160, 240),  QColor(40, 110, 220)};
    p.setPen(QPen(QColor(230, 250, 255), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (size_t i = 0; i < std::size(facets); ++i) {
        p.setBrush(colours[i]);
        p.drawPolygon(facets[i]);
    }
}

void volcanoes(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 160, 200));
    for (const QPointF& c :
         {QPointF(195, 70), QPointF(230, 50), QPointF(160, 48), QPointF(205, 30)})
        p.drawEllipse(c, 34, 22);
    QPolygonF cone;
    cone << QPointF(165, 115) << QPointF(225, 115) << QPointF(320, 255) << QPointF(70, 255);
    QLinearGradient rock(0, 115, 0, 255);
    rock.setColorAt(0, QColor(150, 90, 60));
    rock.setColorAt(1, QColor(80, 45, 30));
    p.setBrush(rock);
    p.drawPolygon(cone);
    // The glow lies over the cone's rim and under the lava. It replaces the brush, so the lava
    // sets its own afterwards.
    glow(p, QPointF(195, 112), 50, QColor(255, 120, 20, 220));
    QPainterPath lava;
    lava.moveTo(170, 115);
    lava.lineTo(220, 115);
    lava.cubicTo(215, 150, 240, 170, 235, 210);
    lava.cubicTo(215, 180, 205, 150, 195, 140);
    lava.cubicTo(185, 170, 160, 190, 150, 205);
    lava.cubicTo(160, 165, 175, 145, 170, 115);
    p.setBrush(QColor(255, 80, 20));
    p.drawPath(lava);
}

} // namespace

QImage paintMotif(Motif motif) {
    QImage img(pictogramSize(3), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before painting.
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    using Painter = void (*)(QPainter&);
    // Indexed by the enum's value, so the order must be that of Motif. The assertion below only
    // compares the number of entries, 25 now: it catches a motif added without a painter as long
    // as Volcanoes stays last, but not two entries swapped.
    static const Painter painters[] = {science,     physics,   mechanics, newton,    optics,
                                       electricity, chemistry, inorganic, organic,   biology,
                                       botany,      zoology,   genetics,  astronomy, solarSystem,
                                       moon,        mars,      stars,     galaxies,  geography,
                                       mountains,   oceans,    geology,   minerals,  volcanoes};
    static_assert(std::size(painters) == size_t(Motif::Volcanoes) + 1);
    painters[size_t(motif)](p);
    return img;
}

} // namespace orv::data
