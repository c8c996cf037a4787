/*
 * Paints the backgrounds, masks and button pictures of two menus and saves them as JPEG files in
 * the Menu1 and Menu2 subfolders. A shape record with the button corners drives the background and
 * mask code, so both menus share it and differ only in sizes, colours and button count. Masks are
 * white around a black shape and pictures are black around a coloured one, which lets the program
 * combine them with AND and then OR. Each button is drawn twice, normal and lit, from a style, a
 * glyph and an optional caption.
 */
#include "make-data/glyphs.h"
#include "make-data/pictures.h"

#include "platform/paths.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <vector>

namespace orv::data {

namespace {

// Where the program draws the buttons: top-left corners inside the menu picture.
const QPoint Menu1Buttons[7] = {{298, 222}, {428, 222}, {365, 312}, {231, 310},
                                {172, 221}, {237, 131}, {362, 132}};
// The index ties things together: 0 is the upper button, 1 the lower left and 2 the lower right,
// and the captions and glyphs for this menu are matched by that number.
const QPoint Menu2Buttons[3] = {{86, 35}, {54, 80}, {121, 79}};

// Disc and socket are half-extents while size and button are full sizes. The corner array is only
// pointed to, so it must outlive the record and hold at least buttonCount entries.
struct MenuShape {
    QSize size;
    QSizeF disc;   // half-extent of the menu's disc
    QSize button;  // size of the button mask
    QSizeF socket; // half-extent of the ring each button sits in
    const QPoint* buttons;
    int buttonCount;
    QPointF centre() const { return QPointF(size.width() / 2.0, size.height() / 2.0); }
    // Turns the stored top-left corner into a centre: button 0 of the large menu, at (298, 222)
    // and 100 by 80 in size, gives (348, 262).
    QPointF buttonCentre(int i) const {
        return QPointF(buttons[i].x() + button.width() / 2.0,
                       buttons[i].y() + button.height() / 2.0);
    }
};

const MenuShape Menu1{{700, 524}, {292, 224}, {100, 80}, {55, 45}, Menu1Buttons, 7};
const MenuShape Menu2{{210, 150}, {100, 71}, {38, 38}, {23, 23}, Menu2Buttons, 3};

struct MenuColours {
    QColor inner, outer, ring, lines, socket;
};
const MenuColours BlueMenu{QColor(18, 38, 92), QColor(4, 10, 34), QColor(100, 170, 255),
                           QColor(70, 130, 240, 150), QColor(120, 190, 255)};
const MenuColours GoldMenu{QColor(86, 56, 12), QColor(26, 13, 2), QColor(255, 196, 80),
                           QColor(240, 170, 60, 150), QColor(255, 214, 120)};

// How a button looks, normal and lit.
struct ButtonLook {
    // The initialisers below are positional, so this order must match them; ink colours the glyph
    // and text the caption.
    QColor top, bottom, rim, ink, text;
};
struct ButtonStyle {
    ButtonLook normal, lit;
};
const ButtonStyle BlueButton{{QColor(36, 76, 160), QColor(6, 14, 46), QColor(80, 150, 240),
                              QColor(170, 210, 255), QColor(215, 232, 255)},
                             {QColor(84, 172, 255), QColor(14, 46, 132), QColor(225, 248, 255),
                              QColor(255, 255, 255), QColor(255, 255, 255)}};
const ButtonStyle BackButton{{QColor(22, 100, 120), QColor(4, 26, 36), QColor(90, 210, 225),
                              QColor(180, 245, 250), QColor(210, 250, 252)},
                             {QColor(64, 205, 228), QColor(8, 66, 84), QColor(230, 255, 255),
                              QColor(255, 255, 255), QColor(255, 255, 255)}};
const ButtonStyle DangerButton{{QColor(130, 34, 30), QColor(40, 6, 6), QColor(235, 95, 80),
                                QColor(255, 195, 185), QColor(255, 220, 212)},
                               {QColor(236, 76, 60), QColor(104, 18, 12), QColor(255, 225, 205),
                                QColor(255, 255, 255), QColor(255, 255, 255)}};
// A button without a command: dim and empty.
const ButtonStyle IdleButton{
    {QColor(16, 30, 62), QColor(4, 8, 22), QColor(34, 58, 104), QColor(), QColor()},
    {QColor(26, 46, 88), QColor(6, 14, 36), QColor(62, 100, 160), QColor(), QColor()}};

// Page and button become the two digits of the file name. An entry that names no style gets the
// blue one.
struct ButtonFace {
    int page, button;
    Glyph glyph;
    const char16_t* caption;
    const ButtonStyle* style = &BlueButton;
};

// Buttons 1..6 of the four pages that do something; the others show the idle button.
const ButtonFace Menu1Faces[] = {
    {0, 1, Glyph::Edit, u"Правка"},
    {0, 2, Glyph::Gear, u"Настройки"},
    {0, 3, Glyph::Person, u"Профиль"},
    {0, 4, Glyph::Star, u"Метка"},
    {0, 5, Glyph::Open, u"Открыть"},
    {0, 6, Glyph::Branches, u"Ветви"},
    {1, 1, Glyph::Search, u"Поиск"},
    {1, 2, Glyph::Document2, u"Документ 2"},
    {1, 3, Glyph::Document1, u"Документ 1"},
    {1, 4, Glyph::Folder, u"Папка"},
    {1, 5, Glyph::Play, u"Запуск"},
    {1, 6, Glyph::Catalogue, u"Каталог"},
    {2, 1, Glyph::Terms, u"Термины"},
    {2, 2, Glyph::Name, u"Имя"},
    {2, 3, Glyph::Documents, u"Документы"},
    {2, 4, Glyph::Program, u"Программа"},
    {2, 5, Glyph::Palette, u"Рисунок"},
    {2, 6, Glyph::Tests, u"Тесты"},
    {3, 1, Glyph::Progress, u"Прогресс"},
    {3, 2, Glyph::Swap, u"Обмен"},
    {3, 3, Glyph::SwapBranches, u"Обмен ветвей"},
    {3, 5, Glyph::ToMark, u"К метке"},
    {3, 6, Glyph::Trash, u"Удалить", &DangerButton},
};

QFont captionFont(int pixels) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // A size in pixels keeps the captions the same whatever the screen resolution is.
    f.setPixelSize(pixels);
    return f;
}

// One line when it fits, else two at the space, at the largest size that fits.
QStringList fitCaption(const QString& caption, int width, int& pixels) {
    // The size is handed back through pixels. At each size one line is tried before two, so a
    // caption split at 12 pixels wins over the same caption on one line at 11.
    for (pixels = 12; pixels >= 9; --pixels) {
        const QFontMetrics fm(captionFont(pixels));
        if (fm.horizontalAdvance(caption) <= width)
            return {caption};
        const int space = caption.indexOf(u' ');
        // This rejects both a missing space (-1) and a leading one, which would give an empty
        // first line.
        if (space > 0) {
            const QStringList two = {caption.left(space), caption.mid(space + 1)};
            if (fm.horizontalAdvance(two[0]) <= width - 6 &&
                fm.horizontalAdvance(two[1]) <= width - 6)
                return two;
        }
    }
    // The loop leaves 8 behind when nothing fits, so the smallest size is set again. The caption
    // is then returned whole and may be wider than asked.
    pixels = 9;
    return {caption};
}

QRectF buttonShape(QSize size) {
    // The button mask is inset by only 0.5, so this ellipse lies 2 pixels inside it on every side
    // and the rim, half of which falls outside the ellipse, still fits within the mask.
    return QRectF(QPointF(0, 0), size).adjusted(2.5, 2.5, -2.5, -2.5);
}

// Black outside the button's shape: the program ORs it over the punched-out mask.
QImage buttonPicture(QSize size, const ButtonLook& look, Glyph glyph, const QString& caption,
                     bool lit) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = size.width(), h = size.height();
    const QRectF shape = buttonShape(size);

    // The bright centre lies above the middle, so the button seems lit from the top: for 100 by 80
    // it is at (50, 22.4) with a radius of 72.
    QRadialGradient fill(QPointF(w / 2, h * 0.28), w * 0.72);
    fill.setColorAt(0, look.top);
    fill.setColorAt(1, look.bottom);
    p.setBrush(fill);
    // The width tells the large buttons (100) from the small ones (38), which get a thinner rim.
    p.setPen(QPen(look.rim, w > 60 ? 2.2 : 1.6));
    p.drawEllipse(shape);
    // A soft gloss on the upper half.
    QLinearGradient gloss(0, shape.top(), 0, shape.center().y());
    gloss.setColorAt(0, QColor(255, 255, 255, lit ? 70 : 38));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    // On a 100 by 80 button the gloss covers y 4.5 to 41.5, while its gradient is fully
    // transparent from y 40, so no lower edge shows.
    p.drawEllipse(shape.adjusted(w * 0.12, 2, -w * 0.12, -h * 0.45));

    // Idle buttons stop here, which is why their styles can leave ink and text without a colour.
    if (glyph == Glyph::None && caption.isEmpty())
        return img;
    if (caption.isEmpty()) { // glyph only, centred
        const double side = std::min(w, h) * 0.56;
        const QRectF box(w / 2 - side / 2, h / 2 - side / 2, side, side);
        // A lit glyph gets a translucent white copy underneath, shifted by a fraction of a pixel,
        // which shows as a slight glow. It must come first or it would veil the real glyph.
        if (lit)
            paintGlyph(p, glyph, box.translated(0.6, 0.6), QColor(255, 255, 255, 90));
        paintGlyph(p, glyph, box, look.ink);
        return img;
    }
    int pixels = 12;
    const QStringList lines = fitCaption(caption, int(w * 0.82), pixels);
    // Two lines need more room, so the glyph shrinks and moves up. At height 80 one line gives a
    // 32 pixel glyph ending at y 40 with text from 45.6; two lines give 25.6 pixels ending at y 32
    // with text from 34.4.
    const bool two = lines.size() == 2;
    const double side = two ? h * 0.32 : h * 0.4;
    const double glyphTop = two ? h * 0.08 : h * 0.1;
    const QRectF box(w / 2 - side / 2, glyphTop, side, side);
    if (lit)
        paintGlyph(p, glyph, box.translated(0.7, 0.7), QColor(255, 255, 255, 90));
    paintGlyph(p, glyph, box, look.ink);

    p.setFont(captionFont(pixels));
    const QFontMetrics fm(p.font());
    double y = box.bottom() + (two ? h * 0.03 : h * 0.07);
    for (const QString& text : lines) {
        const QRectF row(0, y, w, fm.height());
        p.setPen(QColor(0, 0, 0, lit ? 230 : 200)); // a shadow keeps the text readable on the gloss
        p.drawText(row.translated(1, 1), Qt::AlignHCenter | Qt::AlignTop, text);
        p.setPen(look.text);
        p.drawText(row, Qt::AlignHCenter | Qt::AlignTop, text);
        // Rows overlap by one pixel to keep a split caption compact.
        y += fm.height() - 1;
    }
    return img;
}

// The button mask: dark pixels form the button's shape, white around.
QImage buttonMask(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5));
    return img;
}

// Black where the menu shows (it is ANDed onto the navigator first), white around.
QImage menuMask(const MenuShape& shape) {
    QImage img(shape.size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QSizeF r = shape.disc + QSizeF(5, 5);
    // The mask is 5 pixels larger than the disc but is held half a pixel inside the picture. The
    // large menu keeps 297 by 229; the small one would need 105 by 76 and is cut to 104.5 by 74.5.
    p.drawEllipse(shape.centre(), std::min(r.width(), shape.size.width() / 2.0 - 0.5),
                  std::min(r.height(), shape.size.height() / 2.0 - 0.5));
    return img;
}

// The disc the buttons sit on; black outside it, since it is ORed onto the navigator.
QImage menuBackground(const MenuShape& shape, const MenuColours& c) {
    QImage img(shape.size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = shape.centre();
    const double rx = shape.disc.width(), ry = shape.disc.height();

    p.save();
    p.translate(centre);
    // Scaling a unit circle makes the gradient elliptical like the disc. The restore must come
    // before the rings are drawn, or their pens would be stretched too.
    p.scale(rx, ry);
    QRadialGradient disc(0, 0, 1);
    disc.setColorAt(0, c.inner);
    disc.setColorAt(0.8, c.outer.lighter(130));
    disc.setColorAt(1, c.outer);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    p.restore();

    // Ring widths and insets are given for a disc about 300 pixels wide at half-extent: the factor
    // is about 0.97 for the large menu and 0.33 for the small one.
    const double scale = rx / 300.0;
    p.setBrush(Qt::NoBrush);
    QColor glow = c.ring;
    glow.setAlpha(70);
    // The wide translucent stroke goes under the sharp one on the same ellipse, so the ring seems
    // to glow on both sides.
    p.setPen(QPen(glow, 9 * scale));
    p.drawEllipse(centre, rx - 6 * scale, ry - 6 * scale);
    p.setPen(QPen(c.ring, 3 * scale));
    p.drawEllipse(centre, rx - 6 * scale, ry - 6 * scale);
    glow.setAlpha(110);
    p.setPen(QPen(glow, 1.2 * scale));
    p.drawEllipse(centre, rx - 20 * scale, ry - 20 * scale);

    // Connections between the buttons, as between spheres of the navigator.
    p.setPen(QPen(c.lines, 4 * scale, Qt::SolidLine, Qt::RoundCap));
    // The count selects the layout: seven means a hub with six spokes and a ring, and anything
    // else is drawn as a triangle of the first three buttons. The index lists repeat their first
    // entry because a polyline does not close itself.
    if (shape.buttonCount == 7) {
        for (int i = 1; i < 7; ++i)
            p.drawLine(shape.buttonCentre(0), shape.buttonCentre(i));
        QPolygonF ring;
        for (int i : {1, 2, 3, 4, 5, 6, 1})
            ring << shape.buttonCentre(i);
        p.drawPolyline(ring);
    } else {
        QPolygonF ring;
        for (int i : {0, 1, 2, 0})
            ring << shape.buttonCentre(i);
        // The scaled pen would be only about 1.3 pixels wide on the small menu, so a fixed width
        // replaces it.
        p.setPen(QPen(c.lines, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(ring);
    }

    // Each button sits in a glowing ring slightly larger than its shape.
    for (int i = 0; i < shape.buttonCount; ++i) {
        const QPointF b = shape.buttonCentre(i);
        QRadialGradient socket(b, shape.socket.width() * 1.25);
        QColor s = c.socket;
        s.setAlpha(110);
        // The glow is even up to 70 percent of its radius and then fades out. The dark disc drawn
        // next covers 80 percent of it, 55 of 68.75 pixels across on the large menu, so just the
        // outer part remains visible.
        socket.setColorAt(0.7, s);
        s.setAlpha(0);
        socket.setColorAt(1, s);
        p.setPen(Qt::NoPen);
        p.setBrush(socket);
        p.drawEllipse(b, shape.socket.width() * 1.25, shape.socket.height() * 1.25);
        p.setBrush(c.outer);
        p.drawEllipse(b, shape.socket.width(), shape.socket.height());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.socket, shape.buttonCount == 7 ? 2.5 : 1.5));
        p.drawEllipse(b, shape.socket.width(), shape.socket.height());
    }
    return img;
}

QImage menu1Background(bool marked) {
    QImage img = menuBackground(Menu1, marked ? GoldMenu : BlueMenu);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Small beads on the inner ring between the outer buttons.
    const SpherePalette& beads = marked ? markedPalette() : normalPalette();
    for (int i = 0; i < 6; ++i) {
        // Starting at 30 degrees with steps of 60 puts the beads in the gaps, since the outer
        // buttons lie near 0, 54 and 128 degrees and so on. The fixed point (350, 262) is the
        // centre of the 700 by 524 picture and must follow it if the size changes.
        const double a = M_PI / 6 + i * M_PI / 3;
        const QPointF at(350 + std::cos(a) * 208, 262 + std::sin(a) * 168);
        paintBead(p, at, QSizeF(6, 6), beads);
    }
    if (marked) { // the star of the mark over the buttons says which object this is
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? 10.0 : 25.0;
            // With its centre at y 78 and a radius of 25 the star ends above y 103, clear of the
            // top buttons, which begin at 131.
            star << QPointF(350 + std::cos(a) * r, 78 + std::sin(a) * r);
        }
        p.setPen(QPen(QColor(255, 240, 190), 1.5));
        p.setBrush(QColor(255, 196, 60));
        p.drawPolygon(star);
    }
    return img;
}

QImage menu2Background() {
    QImage img = menuBackground(Menu2, BlueMenu);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(captionFont(10));
    // Captions under or over the buttons, which are too small for words.
    const struct {
        int button;
        bool above;
        const char16_t* text;
    } captions[] = {{0, true, u"Новый"}, {1, false, u"Сюда"}, {2, false, u"Профиль"}};
    for (const auto& c : captions) {
        const QPointF b = Menu2.buttonCentre(c.button);
        // Here 19 is half the button's 38 pixels, and 15 is the 13 pixel row plus a gap of 2.
        // Button 0 has its centre at y 54, so its caption takes y 20 to 33 above a button that
        // starts at 35.
        const double y = c.above ? b.y() - 19 - 15 : b.y() + 19 + 2;
        const QRectF row(b.x() - 40, y, 80, 13);
        p.setPen(QColor(0, 0, 0));
        // The black copy one pixel down and right must be drawn first, as a shadow behind the
        // light text.
        p.drawText(row.translated(1, 1), Qt::AlignCenter, QString::fromUtf16(c.text));
        p.setPen(QColor(215, 232, 255));
        p.drawText(row, Qt::AlignCenter, QString::fromUtf16(c.text));
    }
    return img;
}

void saveButtonPair(const QString& folder, const QString& stem, QSize size,
                    const ButtonStyle& style, Glyph glyph, const QString& caption) {
    // The suffix b marks the normal picture and w the lit one; both share the stem, size, glyph
    // and caption.
    savePicture(buttonPicture(size, style.normal, glyph, caption, false), folder,
                stem + QStringLiteral("b.jpg"));
    savePicture(buttonPicture(size, style.lit, glyph, caption, true), folder,
                stem + QStringLiteral("w.jpg"));
}

} // namespace

void writeMenuPictures(const QString& folder) {
    const QString m1 = joinPath(folder, QStringLiteral("Menu1"));
    savePicture(menu1Background(false), m1, QStringLiteral("MenuFon1.jpg"));
    // The marked variant uses the gold colours and the star but has the same outline, so one mask
    // serves both backgrounds.
    savePicture(menu1Background(true), m1, QStringLiteral("MenuFon2.jpg"));
    savePicture(menuMask(Menu1), m1, QStringLiteral("MenuMask.jpg"));
    savePicture(buttonMask(Menu1.button), m1, QStringLiteral("mnubtMask.jpg"));
    saveButtonPair(m1, QStringLiteral("mnubtback"), Menu1.button, BackButton, Glyph::Back,
                   QStringLiteral("Назад"));
    saveButtonPair(m1, QStringLiteral("mnubtdefault"), Menu1.button, IdleButton, Glyph::None,
                   QString());
    for (const ButtonFace& face : Menu1Faces)
        saveButtonPair(m1, QStringLiteral("mnubt%1%2").arg(face.page).arg(face.button),
                       Menu1.button, *face.style, face.glyph, QString::fromUtf16(face.caption));

    const QString m2 = joinPath(folder, QStringLiteral("Menu2"));
    savePicture(menu2Background(), m2, QStringLiteral("MenuFon.jpg"));
    savePicture(menuMask(Menu2), m2, QStringLiteral("MenuMask.jpg"));
    savePicture(buttonMask(Menu2.button), m2, QStringLiteral("ButtonMask.jpg"));
    const Glyph glyphs[3] = {Glyph::Plus, Glyph::MoveHere, Glyph::AttachProfile};
    // Small buttons pass an empty caption and so get a centred glyph; their words are part of the
    // menu background. The glyph order must stay in step with the button corners and those
    // captions.
    for (int n = 0; n < 3; ++n)
        saveButtonPair(m2, QStringLiteral("button%1").arg(n), Menu2.button, BlueButton, glyphs[n],
                       QString());
}

} // namespace orv::data
