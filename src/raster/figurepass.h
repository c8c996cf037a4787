#pragma once
// Pictures stretched and combined onto the navigator's canvas by the raster operations, in
// plain loops over 32-bit pixels. Every pixel is chosen exactly as Qt's raster engine
// chooses it for QPainter::drawImage(target, picture) without smoothing, so the figure is
// the one the painter drew, only faster. Stretched pictures drawn at rest are kept in the
// store the pass is given.

#include "raster/keptstore.h"
#include "raster/rasterop.h"
#include "raster/rowruns.h"
#include "raster/steprows.h"

#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

namespace orv {

// The drawing of one figure: clears and pictures are recorded in the order given, then
// carried out band by band of rows, so that a band of the canvas stays in the cache while
// everything that covers it is combined. The result is that of doing each in turn.
//
// The pictures of one sphere form a group. Drawn over black and clear of every other group,
// a group whose pictures are all kept stretched (or drawn at their own size) gives the same
// pixels wherever it is drawn; they are kept from its second such drawing on and copied
// whole in place of its pictures, and what they cover needs no clearing first.
class FigurePass {
public:
    FigurePass(QImage& canvas, KeptStore& kept); // a 32-bit canvas
    FigurePass(const FigurePass&) = delete;
    FigurePass& operator=(const FigurePass&) = delete;

    void clear(const QRect& rect);
    // Once the clears have run, the canvas is black wherever a picture goes.
    void overBlack() { m_overBlack = true; }
    void beginGroup();
    void endGroup();
    // picture stretched over target; returns the part of target that lies on the canvas.
    // The stretched picture may be kept for later figures that draw the same picture at the
    // same size (the sizes at rest are fixed per level and scale, as are those of the steps
    // of a move).
    QRect blit(RasterOp op, const QImage& picture, const QRect& target, Keep keep);
    void run();

private:
    enum class Kind : quint8 { Clear, Blit, Copy };
    struct Step {
        Kind kind = Kind::Blit;
        RasterOp op = RasterOp::Or;
        QRect visible;
        const KeptRuns* kept = nullptr;         // the kept stretched picture
        QImage source;                          // otherwise read from here
        int sourceX = 0, sourceY = 0;           // drawn at its own size: where visible starts in it
        qsizetype cols = -1, rows = -1;         // stretched in the pass: maps in m_maps
        std::shared_ptr<const SourceRuns> runs; // and what of the picture changes the canvas,
        qsizetype first = -1;                   // with firstColumns in m_maps
        quint64 ident = 0;             // the same pixels wherever drawn whole; 0: not known
        bool write = false;            // an OR onto black written without reading the canvas
        bool lasting = false;          // a lasting picture, drawn whole
        const quint32* copy = nullptr; // Copy: a kept group, row after row
    };
    struct Group {
        size_t first = 0, end = 0; // its steps
        QRect bounds;
        bool keepable = false; // every step has an ident
        bool alone = true;     // no other group's pictures meet it
        bool capture = false;  // to be kept once drawn
    };
    // A picture not drawn at its own size: kept, or mapped for this pass.
    void stretchStep(Step& step, const QImage& picture, const QRect& target, Keep keep);
    bool groupKey(const Group& g, GroupKey& key) const;
    // The steps of kept groups and of groups written whole, in place of their pictures.
    void useKeptGroups();
    // How many steps the clears take, or -1 where a clear follows a picture.
    qsizetype leadingClears() const;
    // Each group's bounds, whether all its pictures are known by ident and whether it is
    // alone; clears: the steps before the first picture.
    void markGroups(size_t clears);
    // The kept pixels of each lone group (found) and the bounds of those written whole.
    void findWholeGroups(std::vector<const quint32*>& found, std::vector<QRect>& written);
    // The clears with what a group writes whole cut out of them.
    void cutClears(size_t clears, const std::vector<QRect>& written,
                   std::vector<Step>& steps) const;
    // The steps after the clears, a kept group's copied in place of its pictures.
    void placeGroups(size_t clears, const std::vector<const quint32*>& found,
                     std::vector<Step>& steps);
    void captureGroups();
    void drawBands();
    void runRows(const Step& step, const CanvasRows& canvas, int top, int bottom,
                 std::vector<quint32>& stretched);

    QImage& m_canvas;
    KeptStore& m_kept;
    QRect m_bounds;
    std::vector<Step> m_steps;
    std::vector<int> m_maps;
    std::vector<Group> m_groups;
    std::vector<int> m_cols, m_rows, m_first; // the maps of the picture being recorded
    bool m_inGroup = false;
    bool m_overBlack = false;
};

} // namespace orv
