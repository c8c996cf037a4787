#pragma once
// Pictures stretched and combined onto the navigator's canvas by the raster operations, in
// plain loops over 32-bit pixels. Every pixel is chosen exactly as Qt's raster engine
// chooses it for QPainter::drawImage(target, picture) without smoothing, so the figure is
// the one the painter drew, only faster. Stretched pictures drawn at rest are kept.

#include <QImage>
#include <QRect>
#include <QSize>
#include <vector>

namespace orv {

enum class RasterOp { Or, And, Xor };

// The pixels of a 32-bit canvas, taken once for a whole figure.
struct PixelCanvas {
    explicit PixelCanvas(QImage& canvas);
    quint32* bits;
    qsizetype stride; // pixels per line
    QRect bounds;
};

// For every visible column and row of target (visible = target on the canvas), the picture
// column and row that the painter reads.
void sourceMap(const QRect& target, const QRect& visible, QSize picture, std::vector<int>& cols,
               std::vector<int>& rows);

// Combines picture, stretched over target, with the canvas; returns the part of target that
// lies on the canvas. With keep, the stretched picture is kept for the next drawing of the
// same picture at the same size (the sizes at rest are fixed per level and scale).
QRect blitPicture(PixelCanvas& canvas, RasterOp op, const QImage& picture, const QRect& target,
                  bool keep);

void fillBlack(PixelCanvas& canvas, const QRect& rect);

// Kept pictures live from one view at rest to the next: each figure at rest starts a
// generation, and what it did not use is dropped when it ends.
quint64 keptGeneration();
void beginKeptGeneration();
void dropUnusedStretches();
void clearKeptStretches();

} // namespace orv
