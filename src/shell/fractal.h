#pragma once
// The navigator's figure: frames, masks and pictograms combined by raster operations
// (OR, AND, XOR) on a black picture, positioned on a 1280 x 960 design canvas.

#include "raster/figurepass.h"
#include "raster/keptstore.h"
#include "shell/lettering.h"
#include "shell/sphere.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <vector>

namespace orv {

// The pictures of the spheres, loaded once at start.
struct NavigatorPictures {
    QImage FrameImages[2][4]; // [marked][level]
    QImage MaskImages[4];     // [level], 1..3 used
    // A sphere without a pictogram shows its object's name where the name can be read.
    bool LetterNames = true;
    // So does a sphere with one, on a band over its pictogram: the user's setting.
    bool NamesOverPictograms = false;
};

// What is kept of the drawn pictures from one figure to the next: stretched pictures, whole
// spheres and lettered names. The navigator window keeps one for its canvas.
// The level a view at rest draws its centre at; its neighbours are one level further out, down
// to level 0.
constexpr int CentreLevel = 3;

struct KeptPictures {
    KeptStore stretches;
    Letterings letterings;
    quint64 forgotten = 0; // counts what follows: a view drawn again is drawn afresh
    // Forgets everything, as at start.
    void clear();
    // Forgets what was kept for the views drawn so far (their pictograms, letterings and
    // groups), keeping the navigator's own frames and masks as they are stretched for every
    // view.
    void forgetViews(const NavigatorPictures& pictures);
};

// Rounds to the nearest integer, halves to even.
int roundHalfEven(double value);

// Design units to pixels: every edge converted and rounded separately.
QRect designRect(double left, double top, double right, double bottom, double scaleX,
                 double scaleY);

void ClearScreen(QImage& canvas, const QRect& rect);

// Draws the sphere and, recursively, its neighbours except the back direction (6 = none).
// When covered is given, the rectangle each drawn sphere took on the canvas is added to it.
void Fractal(QImage& canvas, KeptPictures& kept, const NavigatorPictures& pictures, double scaleX,
             double scaleY, int level, int back, double cx, double cy, double rx, double ry,
             double k, const PSphere* sphere, std::vector<QRect>* covered = nullptr);

// The same recorded into a figure's pass, which draws when it runs.
void Fractal(FigurePass& pass, KeptPictures& kept, const NavigatorPictures& pictures, double scaleX,
             double scaleY, int level, int back, double cx, double cy, double rx, double ry,
             double k, const PSphere* sphere, std::vector<QRect>* covered = nullptr);

// The view at rest: ClearScreen of the whole picture and the figure around the centre.
void DrawAtRest(QImage& canvas, KeptPictures& kept, const NavigatorPictures& pictures,
                double scaleX, double scaleY, const PSphere* root);

// What changed on a kept canvas: where its last figure lay, so the next figure clears only
// that, and which part of the screen is behind the canvas. Anything that writes to the
// canvas changes its cache key; a change that did not come through here therefore makes
// the next figure clear everything and the screen be updated as a whole.
class CanvasChanges {
public:
    // Clears what the last figure covered (everything after a change from elsewhere) as
    // the first steps of the pass, and starts recording the next figure into figure().
    void beginFigure(const QImage& canvas, FigurePass& pass);
    std::vector<QRect>* figure() { return &m_figure; }
    void endFigure(const QImage& canvas);
    // Around any other drawing on the canvas (a picture menu); drawn is where it drew.
    void beginOther(const QImage& canvas);
    void endOther(const QImage& canvas, const QRect& drawn);
    // The part of the screen that no longer shows the canvas; forgotten once taken.
    QRegion takeScreenChanges(const QImage& canvas);
    // The canvas went on as `after`, pixel for pixel the same as `before`.
    void canvasMoved(const QImage& before, const QImage& after);

private:
    bool knows(const QImage& canvas) const { return m_known && canvas.cacheKey() == m_key; }
    void markScreen(QSize canvas, const QRect& rect);

    std::vector<QRect> m_figure; // the last figure, clipped to the canvas
    std::vector<QRect> m_other;  // drawn over it since
    QSize m_size;                // the canvas the tiles cover
    std::vector<quint8> m_tiles; // screen tiles behind the canvas
    bool m_screenAll = true;
    bool m_known = false;
    bool m_otherKnown = false;
    qint64 m_key = 0;
};

// The view at rest on a kept canvas: only what the last figure covered is cleared.
void DrawAtRest(QImage& canvas, CanvasChanges& changes, KeptPictures& kept,
                const NavigatorPictures& pictures, double scaleX, double scaleY,
                const PSphere* root);

// Our drawing writes 32-bit pixels; a canvas of another kind is made one first.
void makeDrawable(QImage& canvas);

// A figure's drawing in one pass: draw(pass, covered) records it. On a kept canvas what the
// last figure covered is cleared first and what this one covers is recorded; otherwise the
// whole canvas is cleared.
template <class Draw>
void drawFigure(QImage& canvas, KeptStore& kept, CanvasChanges* changes, Draw&& draw) {
    makeDrawable(canvas);
    FigurePass pass(canvas, kept);
    if (changes)
        changes->beginFigure(canvas, pass);
    else
        pass.clear(canvas.rect());
    pass.overBlack();
    draw(pass, changes ? changes->figure() : nullptr);
    pass.run();
    if (changes)
        changes->endFigure(canvas);
}

} // namespace orv
