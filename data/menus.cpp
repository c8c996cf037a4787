/*
 * Draws the menus' backgrounds, masks and buttons in memory and writes them as JPEG files of
 * quality 92 into the Menu1 and Menu2 folders. The drawing helpers start from a plain filled
 * picture and return it; writeMenuPictures pairs sizes, captions and file names. A button mask and
 * its buttons share one size, because their edges are laid out to match.
 */
#include "data/pictures.h"

#include "platform/jpeg.h"
#include "platform/paths.h"

#include <QPainter>

namespace orv::data {

namespace {

QImage filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Dark pixels of a button mask form the button's shape.
QImage shapeMask(int w, int h) {
    // White first, so that the 2-pixel border and the rounded corners stay outside the shape.
    QImage img = filled(w, h, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 12, 12);
    return img;
}

QImage button(int w, int h, const QString& caption, bool lit) {
    QImage img = filled(w, h, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lit ? QColor(255, 230, 120) : QColor(90, 150, 230), 2));
    p.setBrush(lit ? QColor(60, 70, 20) : QColor(15, 30, 70));
    // The pen is 2 wide and centred on the outline, so an inset of 3 puts its outer edge at 2,
    // where shapeMask has its straight edges: 2 to 98 across a 100-wide button.
    p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 10, 10);
    QFont f(QStringLiteral("DejaVu Sans"));
    // Buttons 80 high get 12-pixel letters; those 38 high get 8, as their text area is only 30
    // pixels wide.
    f.setPixelSize(h > 50 ? 12 : 8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(lit ? Qt::white : QColor(200, 220, 255));
    p.drawText(QRect(4, 4, w - 8, h - 8), Qt::AlignCenter | Qt::TextWordWrap, caption);
    return img;
}

void save(const QImage& img, const QString& folder, const QString& name) {
    writeJpeg(img, joinPath(folder, name), 92);
}

} // namespace

void writeMenuPictures(const QString& folder) {
    const QString m1 = joinPath(folder, QStringLiteral("Menu1"));
    save(filled(700, 524, QColor(10, 20, 50)), m1, QStringLiteral("MenuFon1.jpg"));
    save(filled(700, 524, QColor(50, 30, 10)), m1, QStringLiteral("MenuFon2.jpg"));
    save(filled(700, 524, Qt::black), m1, QStringLiteral("MenuMask.jpg"));
    save(shapeMask(100, 80), m1, QStringLiteral("mnubtMask.jpg"));
    save(button(100, 80, QStringLiteral("Назад"), false), m1, QStringLiteral("mnubtbackb.jpg"));
    save(button(100, 80, QStringLiteral("Назад"), true), m1, QStringLiteral("mnubtbackw.jpg"));
    save(button(100, 80, QString(), false), m1, QStringLiteral("mnubtdefaultb.jpg"));
    save(button(100, 80, QString(), true), m1, QStringLiteral("mnubtdefaultw.jpg"));

    const QString m2 = joinPath(folder, QStringLiteral("Menu2"));
    save(filled(210, 150, QColor(10, 20, 50)), m2, QStringLiteral("MenuFon.jpg"));
    save(filled(210, 150, Qt::black), m2, QStringLiteral("MenuMask.jpg"));
    save(shapeMask(38, 38), m2, QStringLiteral("ButtonMask.jpg"));
    const QString captions[3] = {QStringLiteral("Новый"), QStringLiteral("Сюда"),
                                 QStringLiteral("Профиль")};
    // Unlit pictures end in b and lit ones in w: n = 1 gives button1b.jpg and button1w.jpg.
    for (int n = 0; n < 3; ++n) {
        save(button(38, 38, captions[n], false), m2, QStringLiteral("button%1b.jpg").arg(n));
        save(button(38, 38, captions[n], true), m2, QStringLiteral("button%1w.jpg").arg(n));
    }
}

} // namespace orv::data
