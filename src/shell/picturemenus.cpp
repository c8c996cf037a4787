/*
 * Draws two picture menus onto an image and finds the button the mouse or keyboard has chosen.
 * Load reads the pictures, Show draws the whole menu around a centre point and clears the choice,
 * and Hover or Light then redraws only the buttons and keeps the result in Command. Show, Hover
 * and Light wrap the menu's pictures in a MenuView, so both menus share the same drawing and
 * hit-test helpers. Positions are worked out afresh from centre and scale, so Hover and Light must
 * get the values Show got.
 */
#include "shell/picturemenus.h"

#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "shell/fractal.h"
#include "shell/menugeometry.h"

#include <QPainter>
#include <span>

namespace orv {

// The edges are rounded separately and the size is their difference, so the rectangle ends on the
// rounded right and bottom edges.
QRect menuRect(int cx, int cy, QSize menuMask, double sx, double sy) {
    const double hw = menuMask.width() / 2.0, hh = menuMask.height() / 2.0;
    const int l = roundHalfEven(cx - hw * sx), t = roundHalfEven(cy - hh * sy);
    const int r = roundHalfEven(cx + hw * sx), b = roundHalfEven(cy + hh * sy);
    return QRect(l, t, r - l, b - t);
}

// The position is the button's top left corner in the unscaled background, turned here into an
// offset from the menu's centre. With a background 400 wide, x 298, a mask 60 wide, cx 500 and sx
// 0.5, dx is -98, the left edge 549 and the right edge 579.
QRect buttonRect(int cx, int cy, QSize background, QPoint position, QSize buttonMask, double sx,
                 double sy) {
    const int bw = background.width() / 2, bh = background.height() / 2;
    const int dx = bw - position.x(), dy = bh - position.y();
    const int l = roundHalfEven(cx - dx * sx), t = roundHalfEven(cy - dy * sy);
    const int r = roundHalfEven(cx - (dx - buttonMask.width()) * sx);
    const int b = roundHalfEven(cy - (dy - buttonMask.height()) * sy);
    return QRect(l, t, r - l, b - t);
}

namespace {

// Top left corners in background pixels, indexed by button number; the four pages share them.
constexpr QPoint Menu1Positions[7] = {{298, 222}, {428, 222}, {365, 312}, {231, 310},
                                      {172, 221}, {237, 131}, {362, 132}};
constexpr QPoint Menu2Positions[3] = {{86, 35}, {54, 80}, {121, 79}};

// A painter on the navigator picture that stretches pictures without smoothing, so the
// masks keep their hard edges under the raster operations.
class RasterPainter {
public:
    explicit RasterPainter(QImage& target) : m_painter(&target) {
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    }
    void andDraw(const QRect& r, const QImage& picture) {
        draw(r, picture, QPainter::RasterOp_SourceAndDestination);
    }
    void orDraw(const QRect& r, const QImage& picture) {
        draw(r, picture, QPainter::RasterOp_SourceOrDestination);
    }

private:
    void draw(const QRect& r, const QImage& picture, QPainter::CompositionMode mode) {
        // A missing picture or a rectangle scaled down to nothing leaves the target as it was.
        if (picture.isNull() || r.isEmpty())
            return;
        m_painter.setCompositionMode(mode);
        m_painter.drawImage(r, picture);
    }
    QPainter m_painter;
};

// The parts both menus share: one background, one button mask, a row of buttons.
struct MenuView {
    QSize background;
    // The references and the span point into the menu, so a view must not outlive it or be kept
    // across a Load.
    const QImage& buttonMask;
    const QImage& maskBitmap;
    std::span<const MenuButton> buttons;
};

QRect rectOf(const MenuView& v, int cx, int cy, const MenuButton& b, double sx, double sy) {
    return buttonRect(cx, cy, v.background, QPoint(b.X, b.Y), v.buttonMask.size(), sx, sy);
}

QRect drawMenu(QImage& target, const MenuView& v, const QImage& menuMask, const QImage& background,
               int cx, int cy, double sx, double sy) {
    RasterPainter p(target);
    QRect drawn = menuRect(cx, cy, menuMask.size(), sx, sy);
    // Black mask pixels clear the target and white ones keep it; the OR then fills the cleared
    // shape. In the other order the mask would black out the picture just drawn.
    p.andDraw(drawn, menuMask);
    p.orDraw(drawn, background);
    // All masks go down before the first button picture, so where rectangles overlap no mask cuts
    // into a neighbour already drawn.
    for (const MenuButton& b : v.buttons)
        p.andDraw(rectOf(v, cx, cy, b, sx, sy), v.buttonMask);
    for (const MenuButton& b : v.buttons) {
        const QRect r = rectOf(v, cx, cy, b, sx, sy);
        p.orDraw(r, b.Normal);
        drawn |= r;
    }
    return drawn;
}

// A button lights when the mouse lies over a dark pixel of the button mask.
bool overShape(const MenuView& v, const MenuButton& b, int cx, int cy, int mx, int my, double sx,
               double sy) {
    const int bw = v.background.width() / 2, bh = v.background.height() / 2;
    // The distance from the button's left edge in screen pixels. With bw 200, X 298, sx 0.5, cx
    // 500 and mx 560 it is 60 - 49 = 11, and the mask column below comes to 200 + 120 - 298 = 22.
    const double u = (mx - cx) + (bw - b.X) * sx;
    const double w = (my - cy) + (bh - b.Y) * sy;
    // A scale of zero fails here too, which keeps the divisions below from dividing by zero.
    if (!(0 < u && u < b.Normal.width() * sx && 0 < w && w < b.Normal.height() * sy))
        return false;
    const int col = bw + roundHalfEven((mx - cx) / sx) - b.X;
    const int row = bh + roundHalfEven((my - cy) / sy) - b.Y;
    // Rounding can step one past the last pixel, and the mask may be smaller than the Normal
    // picture. A null mask has no valid pixel, so nothing lights.
    if (!v.maskBitmap.valid(col, row))
        return false;
    const QRgb px = v.maskBitmap.pixel(col, row);
    return qRed(px) < 127 && qGreen(px) < 127 && qBlue(px) < 127;
}

// Draws every button, lit where isLit(index, button) says so. Returns the command of the lit
// button, 0 when none; drawn becomes where it drew.
template <class LitTest>
quint8 drawButtons(QImage& target, const MenuView& v, int cx, int cy, double sx, double sy,
                   QRect& drawn, LitTest isLit) {
    quint8 command = 0;
    RasterPainter p(target);
    // Uniting a null rectangle with another gives the other, so the result bounds just the
    // buttons.
    drawn = QRect();
    for (size_t i = 0; i < v.buttons.size(); ++i) {
        const MenuButton& b = v.buttons[i];
        const QRect r = rectOf(v, cx, cy, b, sx, sy);
        drawn |= r;
        // Clears the button's previous look first; otherwise the OR would leave bright pixels of
        // the Lit picture showing through Normal.
        p.andDraw(r, v.buttonMask);
        if (isLit(int(i), b)) {
            p.orDraw(r, b.Lit);
            // One is added so that the button with code 0 differs from no button. If several are
            // lit, the last one gives the command.
            command = quint8(b.Code + 1);
        } else {
            p.orDraw(r, b.Normal);
        }
    }
    return command;
}

quint8 hoverButtons(QImage& target, const MenuView& v, int cx, int cy, int mx, int my, double sx,
                    double sy, QRect& drawn) {
    return drawButtons(target, v, cx, cy, sx, sy, drawn, [&](int, const MenuButton& b) {
        return overShape(v, b, cx, cy, mx, my, sx, sy);
    });
}

// The keyboard's choice: the one button lit, whatever the pointer is over.
quint8 lightButton(QImage& target, const MenuView& v, int cx, int cy, int button, double sx,
                   double sy, QRect& drawn) {
    // An index outside the row, such as -1, matches no button: all are drawn normal and the
    // command is 0.
    return drawButtons(target, v, cx, cy, sx, sy, drawn,
                       [button](int i, const MenuButton&) { return i == button; });
}

QImage menuPicture(const QString& folder, const QString& name) {
    return readJpeg(joinPath(folder, name));
}

} // namespace

// Page numbers outside 0..3 cannot come from the commands; they read as the first page.
static const std::array<MenuButton, 7>& pageButtons(const ObjectMenu& menu) {
    return menu
        .Buttons[menu.Page < menu.Buttons.size() ? menu.Page : quint8{ObjectMenu::FirstPage}];
}

void ObjectMenu::Load(const QString& dataFolder) {
    const QString dir = joinPath(dataFolder, QStringLiteral("Menu1"));
    // Everything is read before anything is replaced, so a failed load keeps the old menu.
    ObjectMenu fresh;
    fresh.Background = menuPicture(dir, QStringLiteral("MenuFon1.jpg"));
    fresh.BackgroundMarked = menuPicture(dir, QStringLiteral("MenuFon2.jpg"));
    fresh.MenuMask = menuPicture(dir, QStringLiteral("MenuMask.jpg"));
    fresh.ButtonMask = menuPicture(dir, QStringLiteral("mnubtMask.jpg"));
    // The copy overShape reads its pixels from; drawing uses ButtonMask itself.
    fresh.ButtonMaskBitmap = fresh.ButtonMask.convertToFormat(QImage::Format_RGB32);
    for (int p = 0; p < 4; ++p) {
        for (int b = 0; b < 7; ++b) {
            MenuButton& button = fresh.Buttons[p][b];
            button.X = Menu1Positions[b].x();
            button.Y = Menu1Positions[b].y();
            // The tens digit is the page and the units digit the button: page 2, button 3 has code
            // 23 and yields command 24.
            button.Code = quint8(p * 10 + b);
            QString stem = QStringLiteral("mnubtback");
            // Button 0 has the same pictures on every page. Page 1, button 2 needs both
            // mnubt12b.jpg and mnubt12w.jpg; if either is missing, both pictures come from
            // mnubtdefault.
            if (b > 0) {
                stem = QStringLiteral("mnubt%1%2").arg(p).arg(b);
                // A button's own pictures count only as a pair.
                if (!fileExists(joinPath(dir, stem + QStringLiteral("b.jpg"))) ||
                    !fileExists(joinPath(dir, stem + QStringLiteral("w.jpg"))))
                    stem = QStringLiteral("mnubtdefault");
            }
            button.Normal = menuPicture(dir, stem + QStringLiteral("b.jpg"));
            button.Lit = menuPicture(dir, stem + QStringLiteral("w.jpg"));
        }
    }
    // Page, Command and KeyButton are not taken over from the fresh menu; Show is what resets
    // them.
    Background = std::move(fresh.Background);
    BackgroundMarked = std::move(fresh.BackgroundMarked);
    MenuMask = std::move(fresh.MenuMask);
    ButtonMask = std::move(fresh.ButtonMask);
    ButtonMaskBitmap = std::move(fresh.ButtonMaskBitmap);
    Buttons = std::move(fresh.Buttons);
}

QRect ObjectMenu::Show(int cx, int cy, double scaleX, double scaleY, QImage& target) {
    // Must come before pageButtons below, which picks the buttons by Page.
    Page = FirstPage;
    // A click before the first mouse movement must not act on a button lit last time.
    Command = NoButton;
    KeyButton = -1;
    // Without the empty test, an empty current ID would equal an empty mark and show the marked
    // background.
    const bool marked =
        !State.MarkedObjectID.isEmpty() && State.CurrentObjectID == State.MarkedObjectID;
    const MenuView v{Background.size(), ButtonMask, ButtonMaskBitmap, pageButtons(*this)};
    return drawMenu(target, v, MenuMask, marked ? BackgroundMarked : Background, cx, cy, scaleX,
                    scaleY);
}

// Draws the buttons of the current Page over what Show drew, without the background. KeyButton
// keeps its value, while Command becomes 0 when the mouse is over no button.
QRect ObjectMenu::Hover(int cx, int cy, int mx, int my, double scaleX, double scaleY,
                        QImage& target) {
    const MenuView v{Background.size(), ButtonMask, ButtonMaskBitmap, pageButtons(*this)};
    QRect drawn;
    Command = hoverButtons(target, v, cx, cy, mx, my, scaleX, scaleY, drawn);
    return drawn;
}

QRect ObjectMenu::Light(int cx, int cy, int button, double scaleX, double scaleY, QImage& target) {
    const MenuView v{Background.size(), ButtonMask, ButtonMaskBitmap, pageButtons(*this)};
    QRect drawn;
    // Remembers the keyboard's choice as given, even when no button has that index and Command
    // becomes 0.
    KeyButton = qint8(button);
    Command = lightButton(target, v, cx, cy, button, scaleX, scaleY, drawn);
    return drawn;
}

void PlaceMenu::Load(const QString& dataFolder) {
    const QString dir = joinPath(dataFolder, QStringLiteral("Menu2"));
    PlaceMenu fresh;
    fresh.Background = menuPicture(dir, QStringLiteral("MenuFon.jpg"));
    fresh.MenuMask = menuPicture(dir, QStringLiteral("MenuMask.jpg"));
    fresh.ButtonMask = menuPicture(dir, QStringLiteral("ButtonMask.jpg"));
    fresh.ButtonMaskBitmap = fresh.ButtonMask.convertToFormat(QImage::Format_RGB32);
    for (int n = 0; n < 3; ++n) {
        MenuButton& button = fresh.Buttons[n];
        button.X = Menu2Positions[n].x();
        button.Y = Menu2Positions[n].y();
        // With a single page the code is the button's index, so the commands run from 1 to 3.
        button.Code = quint8(n);
        button.Normal = menuPicture(dir, QStringLiteral("button%1b.jpg").arg(n));
        button.Lit = menuPicture(dir, QStringLiteral("button%1w.jpg").arg(n));
    }
    Background = std::move(fresh.Background);
    MenuMask = std::move(fresh.MenuMask);
    ButtonMask = std::move(fresh.ButtonMask);
    ButtonMaskBitmap = std::move(fresh.ButtonMaskBitmap);
    Buttons = std::move(fresh.Buttons);
}

// Clears the choice as the object menu does, but has no page to reset and one background for every
// case.
QRect PlaceMenu::Show(int cx, int cy, double scaleX, double scaleY, QImage& target) {
    Command = NoButton;
    KeyButton = -1;
    const MenuView v{Background.size(), ButtonMask, ButtonMaskBitmap, Buttons};
    return drawMenu(target, v, MenuMask, Background, cx, cy, scaleX, scaleY);
}

QRect PlaceMenu::Hover(int cx, int cy, int mx, int my, double scaleX, double scaleY,
                       QImage& target) {
    const MenuView v{Background.size(), ButtonMask, ButtonMaskBitmap, Buttons};
    QRect drawn;
    Command = hoverButtons(target, v, cx, cy, mx, my, scaleX, scaleY, drawn);
    return drawn;
}

// Overrides what Hover last lit, since every button is redrawn and Command replaced.
QRect PlaceMenu::Light(int cx, int cy, int button, double scaleX, double scaleY, QImage& target) {
    const MenuView v{Background.size(), ButtonMask, ButtonMaskBitmap, Buttons};
    QRect drawn;
    KeyButton = qint8(button);
    Command = lightButton(target, v, cx, cy, button, scaleX, scaleY, drawn);
    return drawn;
}

} // namespace orv
