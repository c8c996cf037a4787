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

struct KeptRuns;

// For every visible column and row of target (visible = target on the canvas), the picture
// column and row that the painter reads.
void sourceMap(const QRect& target, const QRect& visible, QSize picture, std::vector<int>& cols,
               std::vector<int>& rows);

// The drawing of one figure: clears and pictures are recorded in the order given, then
// carried out band by band of rows, so that a band of the canvas stays in the cache while
// everything that covers it is combined. The result is that of doing each in turn.
class FigurePass {
public:
    explicit FigurePass(QImage& canvas); // a 32-bit canvas
    FigurePass(const FigurePass&) = delete;
    FigurePass& operator=(const FigurePass&) = delete;

    void clear(const QRect& rect);
    // picture stretched over target; returns the part of target that lies on the canvas.
    // With keep, the stretched picture is kept for later figures that draw the same picture
    // at the same size (the sizes at rest are fixed per level and scale).
    QRect blit(RasterOp op, const QImage& picture, const QRect& target, bool keep);
    void run();

private:
    struct Step {
        RasterOp op = RasterOp::Or;
        QRect visible;
        bool clear = false;
        const KeptRuns* kept = nullptr; // the kept stretched picture
        QImage source;                  // otherwise read from here
        int sourceX = 0, sourceY = 0;   // drawn at its own size: where visible starts in it
        qsizetype cols = -1, rows = -1; // stretched in the pass: maps in m_maps
    };
    void runRows(const Step& step, int top, int bottom, quint32* bits, qsizetype stride);

    QImage& m_canvas;
    QRect m_bounds;
    std::vector<Step> m_steps;
    std::vector<int> m_maps;
};

// Kept pictures live from one view at rest to the next: each figure at rest starts a
// generation, and what it did not use is dropped when it ends.
quint64 keptGeneration();
void beginKeptGeneration();
void dropUnusedStretches();
void clearKeptStretches();
qint64 keptStretchBytes();

} // namespace orv
