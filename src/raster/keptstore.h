#pragma once
// The stretched pictures and drawn groups kept from one figure to the next, owned by
// whoever draws the figures (the navigator window) and handed to every figure's pass.
//
// Kept pictures live from one view at rest to the next: each figure at rest starts a
// generation, and what it did not use is dropped when it ends.

#include "raster/rasterop.h"
#include "raster/rowruns.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orv {

// A kept picture as the runs of its rows that change the canvas: each is combined with
// the pixels kept for it, or, for AND with black, simply made black. What leaves the
// canvas as it is is neither kept nor visited.
struct KeptRuns {
    struct Run {
        int x0, x1;
        qsizetype pixels; // into pixels; -1: made black
    };
    std::vector<Run> runs;
    std::vector<int> firstRun; // per stored row, and one past the last
    std::vector<quint32> pixels;
    // A picture stretched upwards repeats its rows; each is stored once.
    std::vector<int> rowOf; // per row of the target, the stored row
    quint64 serial = 0;     // names these pixels for as long as their store lives
};

// The pictures of a group as they lie in its bounds: what its kept pixels stand for.
struct GroupKey {
    // Frame, mask, pictogram and a name's band, or frame and lettering.
    static constexpr int Most = 4;
    std::array<quint64, Most> ids{};
    std::array<QRect, Most> rects{}; // in the group's bounds
    std::array<RasterOp, Most> ops{};
    int count = 0;
    QSize size;
    bool operator==(const GroupKey&) const = default;
};

class KeptStore {
public:
    KeptStore();
    KeptStore(const KeptStore&) = delete;
    KeptStore& operator=(const KeptStore&) = delete;

    // What the kept pictures may take beyond those the current figure uses: a whole canvas
    // of this size, the least recently used dropped first.
    void setCanvasSize(QSize canvas);
    qint64 budget() const { return m_budget; }
    quint64 generation() const { return m_generation; }
    void beginGeneration() { ++m_generation; }
    void dropUnused() { drop(true); }
    void clear() { drop(false); }
    // Forgets every kept picture but those made only of the given ones (by cache key).
    void forgetExcept(const std::vector<qint64>& own);
    qint64 bytes() const { return m_bytes; }

    // The stretched picture for target; its maps are worked out only for a new place. A
    // picture is kept from its second drawing at a size on: a view seen once costs no more
    // than drawing it directly, and the null returned the first time says so, with the maps
    // it worked out in cols and rows. src is picture as the painter reads it.
    const KeptRuns* stretch(const QImage& picture, const QImage& src, const QRect& target,
                            RasterOp op, bool lasting, std::vector<int>& cols,
                            std::vector<int>& rows);
    // The runs of a picture stretched a second time (any size), or null the first time: a
    // picture drawn once is not read twice for them.
    std::shared_ptr<const SourceRuns> sourceRuns(const QImage& picture, const QImage& src,
                                                 RasterOp op, bool now = false);
    // A group drawn over black, row after row of its bounds, or null; found is used now.
    const quint32* findGroup(const GroupKey& key);
    // Keeps the group's pixels as they lie at bounds on the canvas.
    void keepGroup(const GroupKey& key, const QImage& canvas, const QRect& bounds, bool lasting);

private:
    struct Kept {
        std::vector<int> cols, rows;
        std::vector<quint64> places;       // where these maps were found to hold, in order
        std::unique_ptr<KeptRuns> picture; // null until the picture is drawn here again
        quint64 used = 0;                  // the generation that used it last
        quint64 touched = 0;               // when, among all uses
        bool lasting = false;              // kept whether or not the views at rest use it
        qint64 bytes() const;              // with its maps
    };
    struct KeptKey {
        qint64 picture;
        int w, h;
        RasterOp op;
        bool operator==(const KeptKey&) const = default;
    };
    struct KeptKeyHash {
        size_t operator()(const KeptKey& k) const;
    };
    struct GroupKeyHash {
        size_t operator()(const GroupKey& k) const;
    };
    struct KeptGroup {
        std::unique_ptr<quint32[]> pixels; // written whole before it is read
        qint64 count = 0;
        quint64 used = 0;
        quint64 touched = 0;
        bool lasting = false; // made only of lasting pictures
        qint64 bytes() const { return count * 4; }
    };

    // keepCurrent: what the current generation used stays, and what lasts unless the kept
    // pictures are over their budget.
    void drop(bool keepCurrent);
    template <class K> void markUsed(K& k) {
        k.used = m_generation;
        k.touched = ++m_uses;
    }
    // Drops the groups and pictures for which gone holds, in both stores.
    template <class Gone> void dropIf(Gone&& gone);
    // Makes room for bytes more, unless everything kept is the current figure's already.
    void makeRoom(qint64 bytes);
    // Drops what the current figure has not used and does not last; then, oldest use first,
    // what lasts, until bytes more fit.
    void dropOld(qint64 bytes);
    void stretchInto(Kept& k, const QImage& picture, const QImage& src, QSize size, RasterOp op);

    // A picture may be read in more than one way at one size when the painter's rounding
    // differs between places; each way is kept on its own (in a list: the room made for one
    // way may drop another).
    std::unordered_map<KeptKey, std::list<Kept>, KeptKeyHash> m_entries;
    std::unordered_map<GroupKey, KeptGroup, GroupKeyHash> m_groups;
    // By picture and operation; null after the picture's first stretch.
    std::unordered_map<KeptKey, std::shared_ptr<const SourceRuns>, KeptKeyHash> m_sources;
    qint64 m_sourceBytes = 0;
    qint64 m_bytes = 0;
    qint64 m_budget;
    quint64 m_generation = 1;
    quint64 m_full = 0; // the generation whose figure alone takes the whole budget
    quint64 m_serials = 0;
    quint64 m_uses = 0;
    RowRunFinder m_finder;
    std::vector<int> m_first;   // firstColumns of the picture being stretched
    std::vector<quint32> m_row; // one stretched row
};

} // namespace orv
