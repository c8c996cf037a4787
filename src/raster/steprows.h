#pragma once
// The rows of one picture of a figure combined onto the canvas, from top to bottom of the
// canvas rows given (within visible, where the picture lies on the canvas).

#include "raster/keptstore.h"
#include "raster/rasterop.h"
#include "raster/rowruns.h"

#include <QImage>
#include <QRect>
#include <vector>

namespace orv {

// Where the rows go: the canvas's pixels and its stride in pixels.
struct CanvasRows {
    quint32* bits;
    qsizetype stride;
    quint32* row(int y) const { return bits + qsizetype(y) * stride; }
};

// A kept stretched picture.
void keptRows(RasterOp op, const CanvasRows& canvas, const QRect& visible, int top, int bottom,
              const KeptRuns& kept);
// A kept picture ORed onto black over all of visible, written: its runs as they are, black
// between them.
void keptWrittenRows(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                     const KeptRuns& kept);
// A picture stretched in the pass: cols and rows map the visible part into it; with its
// runs, only what changes the canvas is read (first: first[] of firstColumns). stretched
// is a row of scratch for the rows a magnified picture repeats.
void stretchedRows(RasterOp op, const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                   const QImage& source, const int* cols, const int* rows, const SourceRuns* runs,
                   const int* first, std::vector<quint32>& stretched);
// A picture drawn at its own size; (sourceX, sourceY) is where visible starts in it.
void ownSizeRows(RasterOp op, const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                 const QImage& source, int sourceX, int sourceY);
// A picture ORed onto black at its own size, written without reading the canvas.
void writtenRows(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                 const QImage& source, int sourceX, int sourceY);
// Rows of a rectangle made black.
void clearedRows(const CanvasRows& canvas, const QRect& visible, int top, int bottom);
// Rows copied from pixels kept row after row of visible.
void copiedRows(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                const quint32* pixels);
// The part of rect on a 32-bit canvas made black.
void clearRect(QImage& canvas, const QRect& rect);

} // namespace orv
