/*
 * Keeps stretched pictures and drawn groups between figures under a byte budget. stretch() records
 * just the maps at first and has stretchInto() fill in the pixels on the next request, using the
 * runs from sourceRuns(); keepGroup() copies finished groups off the canvas for findGroup() to
 * return. Pictures and groups share one count, m_bytes, which must follow each insertion, growth
 * and removal. markUsed() stamps what the current generation uses and dropOld() spares it, so
 * pointers handed out earlier in a figure survive later calls that make room.
 */
#include "raster/keptstore.h"

#include "raster/kernels.h"
#include "raster/sourcemap.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace orv {

namespace {

// Kept pictures beyond this are dropped unless the figure being drawn uses them, until the
// owner tells the size of its canvas.
constexpr qint64 KeptLimit = qint64(96) << 20;
// The budget in pictures of the whole canvas. What a view at rest and the frames of a move
// use again take about half of one: a smaller budget makes every move draw some frames
// without their kept pictures.
constexpr qint64 KeptScreens = 1;
// The runs of pictures beyond this are all forgotten.
constexpr qint64 SourceRunsLimit = qint64(16) << 20;

} // namespace

// The result grows when a place or the stretched pixels are added, so m_bytes has to be adjusted
// at those moments too, or a later removal would subtract more than was counted.
qint64 KeptStore::Kept::bytes() const {
    const qint64 maps =
        qint64((cols.size() + rows.size()) * sizeof(int) + places.size() * sizeof(quint64));
    return maps + (picture ? qint64(picture->pixels.size()) * 4 +
                                 qint64(picture->runs.size() * sizeof(KeptRuns::Run))
                           : 0);
}

KeptStore::KeptStore() : m_budget(KeptLimit) {}

void KeptStore::setCanvasSize(QSize canvas) {
    // The qint64 factor comes first, so the product is not computed in int. A canvas of 1920 by
    // 1080 gives 8294400 bytes.
    m_budget = KeptScreens * canvas.width() * canvas.height() * 4;
    // Generations start at 1, so 0 matches none and makeRoom() tries again under the new budget.
    m_full = 0;
}

size_t KeptStore::KeptKeyHash::operator()(const KeptKey& k) const {
    return qHashMulti(0, k.picture, k.w, k.h, int(k.op));
}

size_t KeptStore::GroupKeyHash::operator()(const GroupKey& k) const {
    size_t h = qHashMulti(0, k.count, k.size.width(), k.size.height());
    // Only the first count slots are hashed, but equality compares whole arrays: slots beyond
    // count must keep their defaults, or equal groups would not be found.
    for (int i = 0; i < k.count; ++i)
        h = qHashMulti(h, k.ids[size_t(i)], k.rects[size_t(i)].x(), k.rects[size_t(i)].y(),
                       k.rects[size_t(i)].width(), k.rects[size_t(i)].height(),
                       int(k.ops[size_t(i)]));
    return h;
}

template <class Gone> void KeptStore::dropIf(Gone&& gone) {
    std::erase_if(m_groups, [&](const auto& g) {
        if (!gone(g.second))
            return false;
        // Subtracted before the erase, while the element's size can still be read.
        m_bytes -= g.second.bytes();
        return true;
    });
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto& ways = it->second;
        std::erase_if(ways, [&](const Kept& k) {
            if (!gone(k))
                return false;
            m_bytes -= k.bytes();
            return true;
        });
        // A key whose last way is gone is removed too, so no empty list stays behind.
        it = ways.empty() ? m_entries.erase(it) : std::next(it);
    }
}

void KeptStore::drop(bool keepCurrent) {
    if (!keepCurrent) {
        m_sources.clear();
        m_sourceBytes = 0;
        dropIf([](const auto&) { return true; });
        m_full = 0;
        return;
    }
    dropOld(0);
}

void KeptStore::dropOld(qint64 bytes) {
    const auto old = [&](const auto& k) { return k.used != m_generation; };
    // Old pictures that do not last all go, even if fewer would make enough room; from here on the
    // old ones left are lasting.
    dropIf([&](const auto& k) { return old(k) && !k.lasting; });
    if (m_bytes + bytes <= m_budget)
        return;
    // What was used longest ago goes first.
    std::vector<std::pair<quint64, qint64>> byUse; // last use, bytes
    for (const auto& g : m_groups)
        if (old(g.second))
            byUse.emplace_back(g.second.touched, g.second.bytes());
    for (const auto& e : m_entries)
        for (const Kept& k : e.second)
            if (old(k))
                byUse.emplace_back(k.touched, k.bytes());
    std::sort(byUse.begin(), byUse.end());
    qint64 over = m_bytes + bytes - m_budget;
    quint64 last = 0;
    // Example: budget 100, 90 held and 30 wanted make over 20. If the oldest two take 15 and 10,
    // both go, and last becomes the second one's stamp. Each use has its own stamp, so the cut
    // takes exactly the entries counted here.
    for (auto it = byUse.begin(); it != byUse.end() && over > 0; ++it) {
        over -= it->second;
        last = it->first;
    }
    dropIf([&](const auto& k) { return old(k) && k.touched <= last; });
    // Nothing kept grows old before the next figure at rest: no more room can be made.
    if (m_bytes + bytes > m_budget)
        m_full = m_generation;
}

void KeptStore::makeRoom(qint64 bytes) {
    // Once m_full names this generation, another search would find nothing old to drop, so it is
    // skipped and the store may exceed its budget.
    if (m_bytes + bytes > m_budget && m_full != m_generation)
        dropOld(bytes);
}

void KeptStore::forgetExcept(const std::vector<qint64>& own) {
    const auto isOwn = [&](qint64 picture) {
        return std::find(own.begin(), own.end(), picture) != own.end();
    };
    // What a kept group may stand for: the own pictures drawn at their size or kept stretched.
    std::unordered_set<quint64> ownIds(own.begin(), own.end());
    // Pictures go first because this pass gathers the serials of the surviving stretched ones,
    // which the pass over the groups needs to judge their ids.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (isOwn(it->first.picture)) {
            for (const Kept& k : it->second)
                if (k.picture)
                    ownIds.insert(k.picture->serial);
            ++it;
            continue;
        }
        for (const Kept& k : it->second)
            m_bytes -= k.bytes();
        it = m_entries.erase(it);
    }
    std::erase_if(m_groups, [&](const auto& g) {
        for (int i = 0; i < g.first.count; ++i)
            if (!ownIds.count(g.first.ids[size_t(i)])) {
                m_bytes -= g.second.bytes();
                return true;
            }
        return false;
    });
    std::erase_if(m_sources, [&](const auto& s) {
        if (isOwn(s.first.picture))
            return false;
        if (s.second)
            m_sourceBytes -= s.second->bytes();
        return true;
    });
}

std::shared_ptr<const SourceRuns> KeptStore::sourceRuns(const QImage& picture, const QImage& src,
                                                        RasterOp op, bool now) {
    const KeptKey key{picture.cacheKey(), 0, 0, op};
    auto it = m_sources.find(key);
    if (it == m_sources.end()) {
        // Tested before the new entry is added, so the total may pass the limit by what was added
        // last. Callers still holding runs keep them alive through their shared pointer.
        if (m_sourceBytes > SourceRunsLimit) {
            m_sources.clear();
            m_sourceBytes = 0;
        }
        it = m_sources.emplace(key, nullptr).first;
        // The null entry stays as the mark of a first stretch; the next call finds it and works
        // out the runs.
        if (!now)
            return nullptr;
    }
    if (!it->second) {
        auto runs = std::make_shared<SourceRuns>(m_finder.pictureRuns(src, op));
        m_sourceBytes += runs->bytes();
        it->second = std::move(runs);
    }
    return it->second;
}

void KeptStore::stretchInto(Kept& k, const QImage& picture, const QImage& src, QSize size,
                            RasterOp op) {
    makeRoom(qint64(size.width()) * size.height() * 4);
    const std::shared_ptr<const SourceRuns> runs = sourceRuns(picture, src, op, true);
    std::vector<int>& first = m_first;
    const bool mapped = firstColumns(k.cols.data(), size.width(), src.width(), first);
    std::vector<quint32>& row = m_row;
    row.resize(size_t(size.width()));
    auto kr = std::make_unique<KeptRuns>();
    for (int y = 0; y < size.height(); ++y) {
        const int r = k.rows[size_t(y)];
        // Rows of the target that read the same source row share one stored row: source rows 5, 5,
        // 6 give rowOf 0, 0, 1.
        if (y == 0 || r != k.rows[size_t(y) - 1]) {
            const size_t start = kr->runs.size();
            kr->firstRun.push_back(int(start));
            const quint32* s = sourceRow(src, r);
            const auto add = [&](int x0, int x1, bool fill) {
                KeptRuns::Run* last = kr->runs.size() > start ? &kr->runs.back() : nullptr;
                if (fill) {
                    kr->runs.push_back({x0, x1, -1});
                    return;
                }
                // A short gap is stored rather than skipped. With runs 10 to 20 and 22 to 30 and a
                // gap of 2 under ShortestSkip, x0 moves back to 20 and the run becomes 10 to 30.
                // Its pixels stay contiguous because the last run's pixels are the last ones
                // stored; a fill in between prevents joining.
                if (last && last->pixels >= 0 && x0 - last->x1 < ShortestSkip) {
                    x0 = last->x1;
                    last->x1 = x1;
                } else {
                    kr->runs.push_back({x0, x1, qsizetype(kr->pixels.size())});
                }
                gatherRow(row.data(), s, k.cols.data() + x0, x1 - x0);
                kr->pixels.insert(kr->pixels.end(), row.data(), row.data() + (x1 - x0));
            };
            if (mapped) {
                for (int i = runs->firstRun[size_t(r)]; i < runs->firstRun[size_t(r) + 1]; ++i) {
                    const RowRun& run = runs->runs[size_t(i)];
                    const int x0 = first[size_t(run.x0)], x1 = first[size_t(run.x1)];
                    if (x0 < x1)
                        add(x0, x1, run.fill);
                }
            } else {
                add(0, size.width(), false);
            }
        }
        kr->rowOf.push_back(int(kr->firstRun.size()) - 1);
    }
    // Closes the last stored row, so row i's runs always end at firstRun[i + 1].
    kr->firstRun.push_back(int(kr->runs.size()));
    kr->pixels.shrink_to_fit();
    // The top bit keeps serials apart from non-negative cache keys, with which they share one id
    // set in forgetExcept().
    kr->serial = (quint64(1) << 63) | ++m_serials;
    // Maps were already counted when the entry was made, so the old size is taken off before the
    // full one is added.
    m_bytes -= k.bytes();
    k.picture = std::move(kr);
    m_bytes += k.bytes();
}

const KeptRuns* KeptStore::stretch(const QImage& picture, const QImage& src, const QRect& target,
                                   RasterOp op, bool lasting, std::vector<int>& cols,
                                   std::vector<int>& rows) {
    const QSize size = target.size();
    const KeptKey key{picture.cacheKey(), size.width(), size.height(), op};
    // Casting y through quint32 stops a negative y from spreading its sign over x: x 1, y -1 gives
    // 0x00000001FFFFFFFF.
    const quint64 place = (quint64(quint32(target.x())) << 32) | quint32(target.y());
    const auto known = [&](const Kept& k) {
        return std::binary_search(k.places.begin(), k.places.end(), place);
    };
    const auto addPlace = [&](Kept& k) {
        // Inserted in order, as the binary search in known() requires.
        k.places.insert(std::lower_bound(k.places.begin(), k.places.end(), place), place);
        m_bytes += qint64(sizeof(place));
    };
    const auto use = [&](Kept& k) {
        // Must come before stretchInto(), whose makeRoom() could otherwise drop this very entry as
        // old.
        markUsed(k);
        k.lasting = k.lasting || lasting;
        if (!k.picture)
            stretchInto(k, picture, src, size, op);
        return k.picture.get();
    };
    auto found = m_entries.find(key);
    if (found != m_entries.end())
        for (Kept& k : found->second)
            if (known(k))
                return use(k);
    // Reached only for a new place: after a hit above, cols and rows keep whatever the caller had
    // in them.
    sourceMap(target, target, picture.size(), cols, rows);
    if (found != m_entries.end())
        for (Kept& k : found->second)
            if (k.cols == cols && k.rows == rows) {
                addPlace(k);
                return use(k);
            }
    Kept k;
    k.cols = cols;
    k.rows = rows;
    k.places.push_back(place);
    markUsed(k);
    k.lasting = lasting;
    m_bytes += k.bytes();
    // Only the maps are stored now; the next request that matches them finds no picture and
    // stretches it.
    m_entries[key].push_back(std::move(k));
    return nullptr;
}

const quint32* KeptStore::findGroup(const GroupKey& key) {
    const auto it = m_groups.find(key);
    if (it == m_groups.end())
        return nullptr;
    markUsed(it->second);
    return it->second.pixels.get();
}

void KeptStore::keepGroup(const GroupKey& key, const QImage& canvas, const QRect& bounds,
                          bool lasting) {
    // Two spheres of a figure may be the same pictures at the same size: kept once.
    if (const auto it = m_groups.find(key); it != m_groups.end()) {
        markUsed(it->second);
        return;
    }
    // Done before the group enters the map, so making room cannot drop it.
    makeRoom(qint64(bounds.width()) * bounds.height() * 4);
    KeptGroup kg;
    markUsed(kg);
    kg.lasting = lasting;
    kg.count = qint64(bounds.width()) * bounds.height();
    kg.pixels.reset(new quint32[size_t(kg.count)]);
    // Rows are packed without the canvas's line padding: in a group 50 wide, row 2 starts at pixel
    // 100. The bounds must lie wholly on the canvas.
    for (int y = 0; y < bounds.height(); ++y)
        std::memcpy(kg.pixels.get() + size_t(y) * size_t(bounds.width()),
                    canvas.constScanLine(bounds.top() + y) + bounds.left() * 4,
                    size_t(bounds.width()) * 4);
    m_bytes += kg.bytes();
    m_groups.emplace(key, std::move(kg));
}

} // namespace orv
