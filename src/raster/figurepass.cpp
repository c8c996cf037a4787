#include "raster/figurepass.h"

#include "raster/bands.h"
#include "raster/sourcemap.h"
#include "raster/steprows.h"

#include "platform/workers.h"

#include <algorithm>

namespace orv {

namespace {

// Pixels of pictures combined in one pass from which its bands are shared with the helpers.
constexpr qint64 SharedWork = 400000;

// The painter reads every picture as premultiplied ARGB; the pictures we load are RGB32.
QImage readable(const QImage& picture) {
    const QImage::Format f = picture.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

FigurePass::FigurePass(QImage& canvas, KeptStore& kept)
    : m_canvas(canvas), m_kept(kept), m_bounds(canvas.rect()) {
    // A full view records some six hundred steps in some two hundred groups.
    m_steps.reserve(768);
    m_groups.reserve(256);
}

void FigurePass::clear(const QRect& rect) {
    Step step;
    step.kind = Kind::Clear;
    step.visible = rect & m_bounds;
    if (!step.visible.isEmpty())
        m_steps.push_back(std::move(step));
}

void FigurePass::beginGroup() {
    endGroup();
    Group g;
    g.first = g.end = m_steps.size();
    m_groups.push_back(g);
    m_inGroup = true;
}

void FigurePass::endGroup() {
    if (!m_inGroup)
        return;
    m_inGroup = false;
    m_groups.back().end = m_steps.size();
    if (m_groups.back().first == m_groups.back().end)
        m_groups.pop_back();
}

QRect FigurePass::blit(RasterOp op, const QImage& picture, const QRect& target, Keep keep) {
    if (picture.isNull() || target.isEmpty())
        return QRect();
    Step step;
    step.op = op;
    step.visible = target & m_bounds;
    if (step.visible.isEmpty())
        return QRect();
    step.source = readable(picture);
    if (target.size() == picture.size()) {
        step.sourceX = step.visible.left() - target.left();
        step.sourceY = step.visible.top() - target.top();
        if (step.visible == target)
            step.ident = quint64(picture.cacheKey());
    } else {
        stretchStep(step, picture, target, keep);
    }
    step.lasting = keep == Keep::Lasting && step.ident != 0;
    const QRect visible = step.visible;
    m_steps.push_back(std::move(step));
    return visible;
}

void FigurePass::stretchStep(Step& step, const QImage& picture, const QRect& target, Keep keep) {
    const bool whole = keep != Keep::No && step.visible == target;
    if (whole)
        step.kept = m_kept.stretch(picture, step.source, target, step.op, keep == Keep::Lasting,
                                   m_cols, m_rows);
    if (step.kept) {
        step.ident = step.kept->serial;
        return;
    }
    if (!whole)
        sourceMap(target, step.visible, picture.size(), m_cols, m_rows);
    step.cols = qsizetype(m_maps.size());
    m_maps.insert(m_maps.end(), m_cols.begin(), m_cols.end());
    step.rows = qsizetype(m_maps.size());
    m_maps.insert(m_maps.end(), m_rows.begin(), m_rows.end());
    step.runs = m_kept.sourceRuns(picture, step.source, step.op);
    if (step.runs &&
        firstColumns(m_cols.data(), int(m_cols.size()), step.source.width(), m_first)) {
        step.first = qsizetype(m_maps.size());
        m_maps.insert(m_maps.end(), m_first.begin(), m_first.end());
    }
}

bool FigurePass::groupKey(const Group& g, GroupKey& key) const {
    if (!g.keepable || g.end - g.first > size_t(GroupKey::Most))
        return false;
    key.count = int(g.end - g.first);
    key.size = g.bounds.size();
    for (size_t i = g.first; i < g.end; ++i) {
        const Step& s = m_steps[i];
        key.ids[i - g.first] = s.ident;
        key.rects[i - g.first] = s.visible.translated(-g.bounds.topLeft());
        key.ops[i - g.first] = s.op;
    }
    return true;
}

qsizetype FigurePass::leadingClears() const {
    size_t clears = 0;
    while (clears < m_steps.size() && m_steps[clears].kind == Kind::Clear)
        ++clears;
    for (size_t i = clears; i < m_steps.size(); ++i)
        if (m_steps[i].kind == Kind::Clear)
            return -1;
    return qsizetype(clears);
}

void FigurePass::markGroups(size_t clears) {
    // Pictures outside every group stand in the way of every group they meet.
    std::vector<QRect> loose;
    size_t next = clears;
    for (Group& g : m_groups) {
        for (; next < g.first; ++next)
            loose.push_back(m_steps[next].visible);
        next = g.end;
        g.keepable = true;
        for (size_t i = g.first; i < g.end; ++i) {
            g.bounds |= m_steps[i].visible;
            g.keepable = g.keepable && m_steps[i].ident != 0;
        }
    }
    for (; next < m_steps.size(); ++next)
        loose.push_back(m_steps[next].visible);
    std::vector<size_t> order(m_groups.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return m_groups[a].bounds.top() < m_groups[b].bounds.top();
    });
    for (size_t a = 0; a < order.size(); ++a) {
        Group& ga = m_groups[order[a]];
        for (size_t b = a + 1;
             b < order.size() && m_groups[order[b]].bounds.top() <= ga.bounds.bottom(); ++b)
            if (ga.bounds.intersects(m_groups[order[b]].bounds))
                ga.alone = m_groups[order[b]].alone = false;
        for (const QRect& r : loose)
            if (ga.bounds.intersects(r))
                ga.alone = false;
    }
}

void FigurePass::findWholeGroups(std::vector<const quint32*>& found, std::vector<QRect>& written) {
    found.assign(m_groups.size(), nullptr);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group& g = m_groups[i];
        if (!g.alone)
            continue;
        GroupKey key;
        if (groupKey(g, key)) {
            found[i] = m_kept.findGroup(key);
            if (found[i]) {
                written.push_back(g.bounds);
                continue;
            }
            g.capture = true;
        }
        // A group whose first picture is ORed over all of it, onto black: that picture may
        // simply be written there, whatever lies under it.
        Step& first = m_steps[g.first];
        if (first.kind == Kind::Blit && first.op == RasterOp::Or && first.visible == g.bounds &&
            (first.kept || first.cols < 0)) {
            first.write = true;
            written.push_back(g.bounds);
        }
    }
}

void FigurePass::cutClears(size_t clears, const std::vector<QRect>& written,
                           std::vector<Step>& steps) const {
    // The groups are looked up by the bands of rows they meet.
    const ByBands bands(m_bounds.top(), m_bounds.bottom(), int(written.size()),
                        [&](int i) { return written[size_t(i)]; });
    std::vector<QRect> parts, rest;
    for (size_t i = 0; i < clears; ++i) {
        const QRect c = m_steps[i].visible;
        parts.assign(1, c);
        // A group met in several bands is cut out again: that changes nothing.
        for (int b = bands.bandOf(c.top()); b <= bands.bandOf(c.bottom()) && !parts.empty(); ++b)
            for (int k = bands.first[size_t(b)]; k < bands.first[size_t(b) + 1]; ++k) {
                const QRect& w = written[size_t(bands.order[size_t(k)])];
                if (!w.intersects(c))
                    continue;
                rest.clear();
                for (const QRect& part : parts)
                    subtractInto(part, w, rest);
                parts.swap(rest);
            }
        for (const QRect& part : parts) {
            Step clear;
            clear.kind = Kind::Clear;
            clear.visible = part;
            steps.push_back(std::move(clear));
        }
    }
}

void FigurePass::placeGroups(size_t clears, const std::vector<const quint32*>& found,
                             std::vector<Step>& steps) {
    size_t next = clears;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group& g = m_groups[i];
        for (; next < g.first; ++next)
            steps.push_back(std::move(m_steps[next]));
        const size_t first = steps.size();
        if (found[i]) {
            Step copy;
            copy.kind = Kind::Copy;
            copy.visible = g.bounds;
            copy.copy = found[i];
            steps.push_back(std::move(copy));
        } else {
            for (size_t j = g.first; j < g.end; ++j)
                steps.push_back(std::move(m_steps[j]));
        }
        next = g.end;
        g.first = first;
        g.end = steps.size();
    }
    for (; next < m_steps.size(); ++next)
        steps.push_back(std::move(m_steps[next]));
}

void FigurePass::useKeptGroups() {
    // The clears must all come first, for a kept group to stand for what was under it.
    const qsizetype clears = leadingClears();
    if (clears < 0 || m_groups.empty())
        return;
    markGroups(size_t(clears));
    std::vector<const quint32*> found;
    std::vector<QRect> written; // bounds of groups written whole, whatever lies under them
    findWholeGroups(found, written);
    if (written.empty())
        return;
    // What a group writes whole needs no clearing first: the clears keep only what lies
    // outside every such group.
    std::vector<Step> steps;
    steps.reserve(m_steps.size());
    cutClears(size_t(clears), written, steps);
    placeGroups(size_t(clears), found, steps);
    m_steps = std::move(steps);
}

void FigurePass::captureGroups() {
    for (const Group& g : m_groups) {
        GroupKey key;
        if (!g.capture || !groupKey(g, key))
            continue;
        bool lasting = true;
        for (size_t i = g.first; i < g.end; ++i)
            lasting = lasting && m_steps[i].lasting;
        m_kept.keepGroup(key, m_canvas, g.bounds, lasting);
    }
}

void FigurePass::runRows(const Step& step, const CanvasRows& canvas, int top, int bottom,
                         std::vector<quint32>& stretched) {
    const QRect& visible = step.visible;
    if (step.kind == Kind::Clear) {
        clearedRows(canvas, visible, top, bottom);
        return;
    }
    if (step.kind == Kind::Copy) {
        copiedRows(canvas, visible, top, bottom, step.copy);
        return;
    }
    const int* cols = step.cols >= 0 ? m_maps.data() + step.cols : nullptr;
    const int* rows = step.rows >= 0 ? m_maps.data() + step.rows : nullptr;
    const int* first = step.first >= 0 ? m_maps.data() + step.first : nullptr;
    if (step.write) {
        if (step.kept)
            keptWrittenRows(canvas, visible, top, bottom, *step.kept);
        else
            writtenRows(canvas, visible, top, bottom, step.source, step.sourceX, step.sourceY);
    } else if (step.kept) {
        keptRows(step.op, canvas, visible, top, bottom, *step.kept);
    } else if (cols) {
        stretchedRows(step.op, canvas, visible, top, bottom, step.source, cols, rows,
                      first ? step.runs.get() : nullptr, first, stretched);
    } else {
        ownSizeRows(step.op, canvas, visible, top, bottom, step.source, step.sourceX, step.sourceY);
    }
}

void FigurePass::drawBands() {
    int top = m_bounds.bottom(), bottom = m_bounds.top();
    for (const Step& s : m_steps) {
        top = std::min(top, s.visible.top());
        bottom = std::max(bottom, s.visible.bottom());
    }
    // The steps of each band, in the order they were given.
    const ByBands bands(top, bottom, int(m_steps.size()),
                        [&](int i) { return m_steps[size_t(i)].visible; });
    // Taken once: bits() may copy a shared canvas, which the bands must not do side by side.
    const CanvasRows canvas{reinterpret_cast<quint32*>(m_canvas.bits()),
                            m_canvas.bytesPerLine() / 4};
    const auto band = [&](int b) {
        const int y0 = top + b * BandRows, y1 = std::min(bottom, y0 + BandRows - 1);
        std::vector<quint32> stretched; // the band's own: bands may be drawn side by side
        for (int k = bands.first[size_t(b)]; k < bands.first[size_t(b) + 1]; ++k) {
            const Step& s = m_steps[size_t(bands.order[size_t(k)])];
            runRows(s, canvas, std::max(y0, s.visible.top()), std::min(y1, s.visible.bottom()),
                    stretched);
        }
    };
    // Bands share no row, so they may be drawn side by side; that pays where pictures are
    // stretched over much of the screen, as in every frame of a move, and not where little
    // more than kept pixels are copied.
    qint64 work = 0;
    for (const Step& s : m_steps)
        if (s.kind == Kind::Blit)
            work += qint64(s.visible.width()) * s.visible.height();
    RunPiecesIf(work >= SharedWork, bands.count(), band);
}

void FigurePass::run() {
    endGroup();
    if (m_overBlack)
        useKeptGroups();
    if (!m_steps.empty())
        drawBands();
    if (m_overBlack)
        captureGroups();
    m_steps.clear();
    m_maps.clear();
    m_groups.clear();
    m_overBlack = false;
}

} // namespace orv
