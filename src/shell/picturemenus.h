#pragma once
// The two menus made of pictures that are drawn straight onto the navigator's picture.

#include <QImage>
#include <QRect>
#include <QString>
#include <array>

namespace orv {

struct MenuButton {
    qint32 X = 0;    // left edge inside the menu picture
    qint32 Y = 0;    // top edge
    quint8 Code = 0; // the command reported when lit is Code + 1
    QImage Normal;   // "...b.jpg"
    QImage Lit;      // "...w.jpg"
};

// The first menu: four pages of seven buttons, opened on the centre sphere.
class ObjectMenu {
public:
    QImage Background;
    QImage BackgroundMarked;
    QImage MenuMask;
    QImage ButtonMask;
    QImage ButtonMaskBitmap;
    std::array<std::array<MenuButton, 7>, 4> Buttons;
    quint8 Page = 0;
    quint8 Command = 0;
    qint8 KeyButton = -1; // the button the arrow keys lit last; -1 since the last Show

    void Load(const QString& dataFolder);
    // Both return the rectangle of the target they drew into.
    QRect Show(int cx, int cy, double scaleX, double scaleY, QImage& target);
    QRect Hover(int cx, int cy, int mx, int my, double scaleX, double scaleY, QImage& target);
    // Lights the button of the keyboard's choice (0..6 on the page shown) and no other, and
    // sets Command as Hover does.
    QRect Light(int cx, int cy, int button, double scaleX, double scaleY, QImage& target);
};

// The second menu: three buttons, opened on a free position around the centre.
class PlaceMenu {
public:
    QImage Background;
    QImage MenuMask;
    QImage ButtonMask;
    QImage ButtonMaskBitmap;
    std::array<MenuButton, 3> Buttons;
    quint8 Command = 0;
    quint8 Direction = 0;
    qint8 KeyButton = -1; // the button the arrow keys lit last; -1 since the last Show

    void Load(const QString& dataFolder);
    // Both return the rectangle of the target they drew into.
    QRect Show(int cx, int cy, double scaleX, double scaleY, QImage& target);
    QRect Hover(int cx, int cy, int mx, int my, double scaleX, double scaleY, QImage& target);
    // Lights button 0..2 of the keyboard's choice and no other; Command as Hover sets it.
    QRect Light(int cx, int cy, int button, double scaleX, double scaleY, QImage& target);
};

} // namespace orv
