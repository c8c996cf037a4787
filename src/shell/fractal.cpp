/*
 * Draws a tree of spheres as a nested figure and keeps track of what has changed on the canvas and
 * on the screen. Fractal checks its arguments and hands the tree to SphereDrawer, which adds each
 * sphere's pictures to a FigurePass and recurses into its neighbours. DrawAtRest does this for a
 * still view and then drops the kept pictures it did not use. CanvasChanges remembers the
 * rectangles drawn, so that the next figure clears just those and the window repaints only the
 * tiles touched.
 */
#include "shell/fractal.h"

#include "raster/bands.h"
#include "raster/steprows.h"
#include "store/identifiers.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace orv {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Floor keeps this right below zero
// as well: -2.5 has down -3 and rest 0.5, and since -3 is odd the result is -2.
int roundHalfEven(double value) {
    const double down = std::floor(value);
    const double rest = value - down;
    if (rest > 0.5)
        return int(down) + 1;
    if (rest < 0.5)
        return int(down);
    // A half: to the even neighbour.
    return std::fmod(down, 2.0) == 0 ? int(down) : int(down) + 1;
}

// Each edge is rounded on its own, so rectangles that share an edge in design units also share it
// in pixels, without a gap or an overlap. Right and bottom are exclusive, while QRect's corner is
// inclusive, hence the minus one. With left 10, right 20 and sx 1.25 the edges are 12 and 25, so
// the pixels run from 12 to 24.
QRect designRect(double left, double top, double right, double bottom, double sx, double sy) {
    const int l = roundHalfEven(left * sx), t = roundHalfEven(top * sy);
    const int r = roundHalfEven(right * sx), b = roundHalfEven(bottom * sy);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

namespace {

// The whole figure goes through one set of canvas pixels. Pictures drawn with the size
// divisor 2 have their fixed sizes at rest, and the frames and masks those of the steps of a
// move as well, so their stretched forms are kept.
class SphereDrawer {
public:
    SphereDrawer(FigurePass& pass, KeptPictures& kept, const NavigatorPictures& pictures, double sx,
                 double sy, std::vector<QRect>* covered)
        : m_pass(pass), m_kept(kept), m_pictures(pictures), m_sx(sx), m_sy(sy), m_covered(covered) {
    }

    // Draws one sphere and then its neighbours one level down, ending at level 0 or at a missing
    // sphere. back is the direction that leads to the sphere the call came from; it is skipped so
    // the walk does not turn round. A value outside 0 to 5, such as the 6 used for the root, skips
    // no direction.
    void draw(int level, int back, double cx, double cy, double rx, double ry, double k,
              const PSphere* sphere) {
        if (!sphere)
            return;
        // The frames and masks are drawn at the same sizes in every view and every move; a
        // view's own pictures are kept at rest only.
        const bool atRest = k == 2;
        const Keep own = Keep::Lasting, theView = atRest ? Keep::WhileUsed : Keep::No;
        QRect took;
        m_pass.beginGroup();
        // The plain frame sets the rectangle for the marked one too, so marking a sphere neither
        // moves nor resizes it.
        const QImage& frame = m_pictures.FrameImages[0][level];
        const QRect frameRect = place(frame, cx, cy, k);
        took |= blit(RasterOp::Or, m_pictures.FrameImages[sphere->Marked ? 1 : 0][level], frameRect,
                     own);
        // The order counts: the And with the mask blackens the pictogram's area, and the Xor then
        // puts the pictogram into it unchanged. Where the mask is white and the pictogram black,
        // the frame stays visible.
        if (level >= 1 && !sphere->Pictogram.isNull()) {
            const QImage& mask = m_pictures.MaskImages[level];
            took |= blit(RasterOp::And, mask, place(mask, cx, cy, k), own);
            took |= blit(RasterOp::Xor, sphere->Pictogram, place(sphere->Pictogram, cx, cy, k),
                         theView);
            if (m_pictures.NamesOverPictograms && namesShownAt(level) && !sphere->Name.isEmpty() &&
                !frameRect.isEmpty())
                took |= band(sphere->Name, level, frame.size(), frameRect, atRest);
        } else if (m_pictures.LetterNames && namesShownAt(level) && !sphere->Name.isEmpty() &&
                   !frameRect.isEmpty()) {
            took |= letter(sphere->Name, level, frame.size(), frameRect, atRest);
        }
        m_pass.endGroup();
        // One rectangle per sphere, the union of all its pictures. Callers that do not need the
        // list pass null.
        if (m_covered && !took.isEmpty())
            m_covered->push_back(took);
        if (level == 0)
            return;
        // Directions are 60 degrees apart, starting to the right, and since y grows downwards
        // direction 1 is to the right and below. In the figure at rest rx is 426.67, so the root's
        // neighbour 0 lies at x 640 + 426.67 = 1066.67, and that sphere's own neighbours are
        // spaced by a third of it, 142.22.
        for (int i = 0; i < 6; ++i) {
            if (i == back)
                continue;
            const double angle = i * std::numbers::pi / 3;
            draw(level - 1, oppositeDirection(i), cx + std::cos(angle) * rx,
                 cy + std::sin(angle) * ry, rx / 3, ry / 3, k, sphere->Neighbours[size_t(i)].get());
        }
    }

private:
    // The rectangle centred on (cx, cy) with the half-extent of the picture's own size
    // divided by k; empty for a missing picture.
    QRect place(const QImage& sizeOf, double cx, double cy, double k) const {
        if (sizeOf.isNull())
            return QRect();
        // With k 2 a picture 200 wide spans cx - 100 to cx + 100, its own size in design units;
        // with k 1 it spans 400.
        const double hw = sizeOf.width() / k, hh = sizeOf.height() / k;
        return designRect(cx - hw, cy - hh, cx + hw, cy + hh, m_sx, m_sy);
    }

    QRect blit(RasterOp op, const QImage& picture, const QRect& target, Keep keep) {
        return m_pass.blit(op, picture, target, keep);
    }

    // The name over the frame: lettered at the frame's size at rest; while the view moves,
    // the lettering of the view at rest is stretched like any picture.
    QRect letter(const QString& name, int level, QSize frame, const QRect& target, bool keep) {
        // At rest this is null, so the name is always requested at the exact target size. During a
        // move a lettering of any size will do, which avoids lettering the text anew for each
        // step.
        const LetteredName* lettering = keep ? nullptr : m_kept.letterings.anyLettered(name, level);
        if (!lettering) {
            // Without a kept lettering during a move, one is made for the size the frame has at
            // rest: a frame 100 wide at scale 1.5 gives 150.
            const QSize atRest = keep ? target.size()
                                      : QSize(roundHalfEven(frame.width() * m_sx),
                                              roundHalfEven(frame.height() * m_sy));
            lettering =
                &m_kept.letterings.lettered(name, level, atRest, m_kept.stretches.generation());
        }
        const Keep k = keep ? Keep::WhileUsed : Keep::No;
        // The And comes first, so that the mask cannot darken the text that the Or adds.
        const QRect outline = blit(RasterOp::And, lettering->mask, target, k);
        return outline | blit(RasterOp::Or, lettering->text, target, k);
    }

    // The name on its band over the pictogram, lettered and kept like the name above.
    QRect band(const QString& name, int level, QSize frame, const QRect& frameRect, bool keep) {
        const QRect target = nameBandRect(frameRect, level);
        if (target.isEmpty())
            return QRect();
        // As in letter, a move takes a band of any size and at rest the size must match. The band
        // covers what is under it in one step, so it needs no mask.
        const QImage* picture = keep ? nullptr : m_kept.letterings.anyBanded(name, level);
        if (!picture) {
            const QSize atRest = keep
                                     ? target.size()
                                     : nameBandRect(QRect(0, 0, roundHalfEven(frame.width() * m_sx),
                                                          roundHalfEven(frame.height() * m_sy)),
                                                    level)
                                           .size();
            picture = &m_kept.letterings.banded(name, level, atRest, m_kept.stretches.generation());
        }
        return blit(RasterOp::Over, *picture, target, keep ? Keep::WhileUsed : Keep::No);
    }

    FigurePass& m_pass;
    KeptPictures& m_kept;
    const NavigatorPictures& m_pictures;
    double m_sx, m_sy;
    std::vector<QRect>* m_covered;
};

void restFigure(FigurePass& pass, KeptPictures& kept, const NavigatorPictures& pictures, double sx,
                double sy, const PSphere* root, std::vector<QRect>* covered) {
    // The root sits at (640, 480) in design units, and k 2 draws the pictures at their own size.
    Fractal(pass, kept, pictures, sx, sy, CentreLevel, 6, 640, 480, 2.0 * 640 / 3, 2.0 * 480 / 3, 2,
            root, covered);
}

// A figure at rest starts a generation of kept pictures and drops what it did not use.
template <class Draw> void restGeneration(KeptPictures& kept, Draw&& draw) {
    // The generation has to begin before the drawing, so that the pictures it uses count as used.
    // The letterings have no counter of their own and are dropped by the generation number of the
    // stretches.
    kept.stretches.beginGeneration();
    draw();
    kept.stretches.dropUnused();
    kept.letterings.dropUnused(kept.stretches.generation());
}

// Screen changes are tracked in tiles of this size, so a repainted area can exceed the changed one
// by up to 15 pixels sideways and 7 up or down on each side.
constexpr int TileWidth = 16, TileHeight = 8;

} // namespace

// A conversion replaces the image and with it the cache key, so a key remembered from before no
// longer matches.
void makeDrawable(QImage& canvas) {
    if (canvas.depth() != 32)
        canvas = canvas.convertToFormat(QImage::Format_RGB32);
}

void ClearScreen(QImage& canvas, const QRect& rect) {
    makeDrawable(canvas);
    clearRect(canvas, rect);
}

void Fractal(FigurePass& pass, KeptPictures& kept, const NavigatorPictures& pictures, double sx,
             double sy, int level, int back, double cx, double cy, double rx, double ry, double k,
             const PSphere* sphere, std::vector<QRect>* covered) {
    // level indexes the picture arrays and k divides the picture sizes, so values outside these
    // ranges draw nothing.
    if (!sphere || level < 0 || level > CentreLevel || k <= 0)
        return;
    SphereDrawer(pass, kept, pictures, sx, sy, covered)
        .draw(level, back, cx, cy, rx, ry, k, sphere);
}

void Fractal(QImage& canvas, KeptPictures& kept, const NavigatorPictures& pictures, double sx,
             double sy, int level, int back, double cx, double cy, double rx, double ry, double k,
             const PSphere* sphere, std::vector<QRect>* covered) {
    makeDrawable(canvas);
    // Made after makeDrawable so that the pass works on the 32-bit canvas. It is run once, after
    // the whole tree has been added.
    FigurePass pass(canvas, kept.stretches);
    Fractal(pass, kept, pictures, sx, sy, level, back, cx, cy, rx, ry, k, sphere, covered);
    pass.run();
}

void DrawAtRest(QImage& canvas, KeptPictures& kept, const NavigatorPictures& pictures, double sx,
                double sy, const PSphere* root) {
    restGeneration(kept, [&] {
        drawFigure(canvas, kept.stretches, nullptr,
                   [&](FigurePass& pass, std::vector<QRect>* covered) {
                       restFigure(pass, kept, pictures, sx, sy, root, covered);
                   });
    });
}

void DrawAtRest(QImage& canvas, CanvasChanges& changes, KeptPictures& kept,
                const NavigatorPictures& pictures, double sx, double sy, const PSphere* root) {
    restGeneration(kept, [&] {
        drawFigure(canvas, kept.stretches, &changes,
                   [&](FigurePass& pass, std::vector<QRect>* covered) {
                       restFigure(pass, kept, pictures, sx, sy, root, covered);
                   });
    });
}

void KeptPictures::clear() {
    ++forgotten;
    stretches.clear();
    letterings.clear();
}

// Keeps the stretched frames and masks, which all views share, and drops those of the pictograms.
// They are recognised by cache key, so frames or masks that are loaded again count as new
// pictures.
void KeptPictures::forgetViews(const NavigatorPictures& pictures) {
    ++forgotten;
    std::vector<qint64> own;
    for (const auto& frames : pictures.FrameImages)
        for (const QImage& frame : frames)
            own.push_back(frame.cacheKey());
    for (const QImage& mask : pictures.MaskImages)
        own.push_back(mask.cacheKey());
    stretches.forgetExcept(own);
    letterings.clear();
}

// On a known canvas only the rectangles of the last figure and of later drawings are cleared;
// otherwise the whole canvas is. Cleared areas are marked for the screen as well, because old
// content vanishes there even where the new figure draws nothing. The lists may be emptied only
// after that.
void CanvasChanges::beginFigure(const QImage& canvas, FigurePass& pass) {
    if (!knows(canvas)) {
        pass.clear(canvas.rect());
        markScreen(canvas.size(), canvas.rect());
    } else {
        for (const auto* list : {&m_figure, &m_other})
            for (const QRect& r : *list) {
                pass.clear(r);
                markScreen(canvas.size(), r);
            }
    }
    m_figure.clear();
    m_other.clear();
}

// Call it after the drawing: QImage changes its cache key when the image is altered, so a key
// taken earlier would not match the finished canvas.
void CanvasChanges::endFigure(const QImage& canvas) {
    for (const QRect& r : m_figure)
        markScreen(canvas.size(), r);
    m_key = canvas.cacheKey();
    m_known = true;
}

// Call this before the drawing and endOther after it, because the drawing itself changes the key
// that is compared here.
void CanvasChanges::beginOther(const QImage& canvas) {
    m_otherKnown = knows(canvas);
}

void CanvasChanges::endOther(const QImage& canvas, const QRect& drawn) {
    // A change from elsewhere before this one stays unknown.
    if (!m_otherKnown)
        return;
    // Clipped to the canvas; with nothing left no rectangle is stored, but the new key is still
    // taken below.
    const QRect r = drawn & canvas.rect();
    if (!r.isEmpty())
        m_other.push_back(r);
    markScreen(canvas.size(), r);
    m_key = canvas.cacheKey();
}

// For a canvas whose content passes unchanged to another image: the key follows it, and the
// recorded rectangles stay valid. An unknown canvas stays unknown.
void CanvasChanges::canvasMoved(const QImage& before, const QImage& after) {
    if (knows(before))
        m_key = after.cacheKey();
}

// The tile counts are rounded up, so a canvas 100 wide has (100 + 15) / 16 = 7 columns, the last
// one 4 pixels wide. A new canvas size starts an empty tile map and asks for the whole screen.
void CanvasChanges::markScreen(QSize canvas, const QRect& rect) {
    const int tx = (canvas.width() + TileWidth - 1) / TileWidth;
    const int ty = (canvas.height() + TileHeight - 1) / TileHeight;
    if (canvas != m_size) {
        m_size = canvas;
        m_tiles.assign(size_t(tx) * size_t(ty), 0);
        m_screenAll = true;
    }
    const QRect r = rect & QRect(QPoint(0, 0), canvas);
    if (r.isEmpty())
        return;
    // QRect's right and bottom are inclusive, so a rectangle with x from 20 to 47 marks columns 1
    // and 2, and one reaching 48 marks column 3 too.
    for (int y = r.top() / TileHeight; y <= r.bottom() / TileHeight; ++y)
        for (int x = r.left() / TileWidth; x <= r.right() / TileWidth; ++x)
            m_tiles[size_t(y) * size_t(tx) + size_t(x)] = 1;
}

// Returns what has to be repainted and forgets it, so the caller must paint the whole region it
// gets. The entire canvas is returned when its content is unknown or its size differs from the
// tile map's.
QRegion CanvasChanges::takeScreenChanges(const QImage& canvas) {
    QRegion region;
    if (m_screenAll || !knows(canvas) || canvas.size() != m_size) {
        region = QRegion(canvas.rect());
    } else {
        // Runs of tiles per band of rows; a band like the one above only makes it taller.
        const int tx = (m_size.width() + TileWidth - 1) / TileWidth;
        const int ty = (m_size.height() + TileHeight - 1) / TileHeight;
        std::vector<QRect> rects;
        // QRegion::setRects takes the list as it stands and needs it sorted by top and then left,
        // without overlaps, with one height per top and no rectangles touching sideways. Going row
        // by row and joining neighbouring tiles into runs keeps to that.
        RowsOfBands rows(rects);
        for (int y = 0; y < ty; ++y) {
            rows.beginRow();
            const int top = y * TileHeight, height = std::min(TileHeight, m_size.height() - top);
            for (int x = 0; x < tx;) {
                if (!m_tiles[size_t(y) * size_t(tx) + size_t(x)]) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < tx && m_tiles[size_t(y) * size_t(tx) + size_t(end)])
                    ++end;
                const int left = x * TileWidth;
                // The last column can reach past the canvas: with a width of 100 a run up to
                // column 7 would end at 112 and is cut to 100.
                rects.emplace_back(left, top, std::min(end * TileWidth, m_size.width()) - left,
                                   height);
                x = end;
            }
            rows.endRow();
        }
        if (!rects.empty())
            region.setRects(rects.data(), int(rects.size()));
    }
    std::fill(m_tiles.begin(), m_tiles.end(), quint8(0));
    m_screenAll = false;
    return region;
}

} // namespace orv
