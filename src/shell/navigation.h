#pragma once
// Where the mouse is on the figure (pixel hit tests on the navigator shape) and the frames
// of the zoom animation that slides the view to a neighbour.

#include "shell/fractal.h"

#include <QImage>
#include <QPointF>

namespace orv {

// Design position of neighbour place i (0..5) around the centre.
QPointF neighbourPosition(int i);

// The centre sphere: strictly inside the shape's rectangle and on a light pixel of the mask.
bool HitCentre(const QImage& mask, double u, double v);
// Neighbour place i: the same shape scaled down by 3 around the place.
bool HitNeighbour(const QImage& mask, int i, double u, double v);

// The arguments of one Fractal call.
struct FractalCall {
    int level = 0;
    int back = 6;
    double cx = 0, cy = 0;
    double rx = 0, ry = 0;
    double k = 2;
};

// Frame `step` (0..AnimationSteps) of the move towards (returnDirection + 3) mod 6: the old
// view sliding away and shrinking, and the target coming in and growing.
struct MoveFrame {
    FractalCall outgoing; // drawn with the root sphere
    FractalCall incoming; // drawn with the root's neighbour in the direction moved to
};
MoveFrame moveFrameGeometry(int step, int returnDirection);

// ClearScreen and both calls of the frame.
void DrawMoveFrame(QImage& canvas, KeptPictures& kept, const NavigatorPictures& pictures, double sx,
                   double sy, int step, int returnDirection, const PSphere* root);
// The same on a kept canvas: only what the last figure covered is cleared.
void DrawMoveFrame(QImage& canvas, CanvasChanges& changes, KeptPictures& kept,
                   const NavigatorPictures& pictures, double sx, double sy, int step,
                   int returnDirection, const PSphere* root);

} // namespace orv
