#pragma once
// The navigator's figure: frames, masks and pictograms combined by raster operations
// (OR, AND, XOR) on a black picture, positioned on a 1280 x 960 design canvas.

#include "shell/sphere.h"

#include <QImage>
#include <QRect>

namespace orv {

// The pictures of the spheres, loaded once at start.
struct NavigatorPictures {
    QImage FrameImages[2][4]; // [marked][level]
    QImage MaskImages[4];     // [level], 1..3 used
};

// Rounds to the nearest integer, halves to even.
int roundHalfEven(double value);

// Design units to pixels: every edge converted and rounded separately.
QRect designRect(double left, double top, double right, double bottom, double scaleX,
                 double scaleY);

void ClearScreen(QImage& canvas, const QRect& rect);

// Draws the sphere and, recursively, its neighbours except the back direction (6 = none).
void Fractal(QImage& canvas, const NavigatorPictures& pictures, double scaleX, double scaleY,
             int level, int back, double cx, double cy, double rx, double ry, double k,
             const PSphere* sphere);

// The view at rest: ClearScreen of the whole picture and the figure around the centre.
void DrawAtRest(QImage& canvas, const NavigatorPictures& pictures, double scaleX, double scaleY,
                const PSphere* root);

} // namespace orv
