/*
 * Combines a picture with canvas rows top to bottom, both included, from kept runs, through column
 * and row maps, or pixel for pixel. The functions that take an operation hand it to withOp, which
 * picks a template instance once per call, so no pixel loop has to test it. The others overwrite
 * the canvas without reading it. Positions count from visible's corner even when top lies further
 * down, so a picture can be drawn in several bands. Only clearRect clips; the rest rely on visible
 * lying inside the canvas.
 */
#include "raster/steprows.h"

#include "raster/kernels.h"

#include <cstring>
#include <type_traits>

namespace orv {

namespace {

// Calls draw with the operation as a constant, so each is its own loop.
template <class Draw> void withOp(RasterOp op, Draw&& draw) {
    // Each tag is an empty object whose type carries the operation, so the lambda can use
    // decltype(o)::value as a template argument.
    switch (op) {
    case RasterOp::Or:
        draw(std::integral_constant<RasterOp, RasterOp::Or>());
        break;
    case RasterOp::And:
        draw(std::integral_constant<RasterOp, RasterOp::And>());
        break;
    case RasterOp::Xor:
        draw(std::integral_constant<RasterOp, RasterOp::Xor>());
        break;
    case RasterOp::Over:
        draw(std::integral_constant<RasterOp, RasterOp::Over>());
        break;
    }
}

template <RasterOp op>
void keptRowsAs(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                const KeptRuns& kept) {
    for (int y = top; y <= bottom; ++y) {
        quint32* d = canvas.row(y) + visible.left();
        // Canvas rows reach their runs through rowOf, so several may share one stored row. Its
        // runs end where the next row's begin, hence firstRun needs an entry past the last row.
        const size_t stored = size_t(kept.rowOf[size_t(y - visible.top())]);
        const int end = kept.firstRun[stored + 1];
        for (int r = kept.firstRun[stored]; r < end; ++r) {
            const KeptRuns::Run& run = kept.runs[size_t(r)];
            // A negative offset marks a run without stored pixels, which is simply made black;
            // otherwise it is where the run's first pixel lies in kept.pixels.
            if (run.pixels < 0)
                fillRow(d + run.x0, run.x1 - run.x0, Opaque);
            else
                combineRow<op>(d + run.x0, kept.pixels.data() + run.pixels, run.x1 - run.x0);
        }
    }
}

template <RasterOp op>
void stretchedRowsAs(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                     const QImage& source, const int* cols, const int* rows, const SourceRuns* runs,
                     const int* first, std::vector<quint32>& stretched) {
    const int w = visible.width(), h = visible.height();
    // A magnified picture repeats its rows: each is stretched once into the scratch row.
    stretched.resize(size_t(w));
    // No source row has this number, so the first row of a call never trusts what an earlier call
    // left in the scratch row.
    int stretchedRow = -1;
    for (int y = top; y <= bottom; ++y) {
        quint32* d = canvas.row(y) + visible.left();
        const int j = y - visible.top(), r = rows[j];
        const quint32* s = sourceRow(source, r);
        const bool again = r == stretchedRow;
        // The scratch row pays only when a source row is used twice. With rows 4, 4, 5 the first
        // is gathered and combined, the second only combined, and the third combined straight from
        // the source.
        const bool buffered = again || (j + 1 < h && rows[j + 1] == r);
        stretchedRow = buffered ? r : -1;
        const auto pixels = [&](int x0, int x1) {
            if (!buffered) {
                gatherCombine<op>(d + x0, s, cols + x0, x1 - x0);
                return;
            }
            // A repeated source row has the same runs, so the spans filled the first time are
            // exactly those needed now; the rest of the scratch row may be stale.
            if (!again)
                gatherRow(stretched.data() + x0, s, cols + x0, x1 - x0);
            combineRow<op>(d + x0, stretched.data() + x0, x1 - x0);
        };
        // Without runs the whole width is drawn and first is not read, so it may be null.
        if (!runs) {
            pixels(0, w);
            continue;
        }
        for (int i = runs->firstRun[size_t(r)]; i < runs->firstRun[size_t(r) + 1]; ++i) {
            const RowRun& run = runs->runs[size_t(i)];
            // Turns a run of source columns into canvas columns, both half-open. With cols 0, 0,
            // 1, 3 and four source columns, first is 0, 2, 3, 3, 4: run 0 to 2 covers columns 0 to
            // 2, while run 2 to 3 becomes empty because the stretch skips source column 2.
            const int x0 = first[run.x0], x1 = first[run.x1];
            if (x0 >= x1)
                continue;
            if (run.fill)
                fillRow(d + x0, x1 - x0, Opaque);
            else
                pixels(x0, x1);
        }
    }
}

template <RasterOp op>
void ownSizeRowsAs(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                   const QImage& source, int sourceX, int sourceY) {
    for (int y = top; y <= bottom; ++y)
        combineRow<op>(canvas.row(y) + visible.left(),
                       sourceRow(source, sourceY + y - visible.top()) + sourceX, visible.width());
}

} // namespace

void keptRows(RasterOp op, const CanvasRows& canvas, const QRect& visible, int top, int bottom,
              const KeptRuns& kept) {
    withOp(op, [&](auto o) { keptRowsAs<decltype(o)::value>(canvas, visible, top, bottom, kept); });
}

void keptWrittenRows(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                     const KeptRuns& kept) {
    const int w = visible.width();
    for (int y = top; y <= bottom; ++y) {
        quint32* d = canvas.row(y) + visible.left();
        const size_t stored = size_t(kept.rowOf[size_t(y - visible.top())]);
        const int end = kept.firstRun[stored + 1];
        // x is the end of what has been written so far, so the runs must come in ascending order.
        // With w = 10 and runs 2 to 4 and 7 to 9, black goes to columns 0–1, 4–6 and 9.
        int x = 0;
        for (int r = kept.firstRun[stored]; r < end; ++r) {
            const KeptRuns::Run& run = kept.runs[size_t(r)];
            fillRow(d + x, run.x0 - x, Opaque);
            if (run.pixels < 0)
                fillRow(d + run.x0, run.x1 - run.x0, Opaque);
            else
                writeRow(d + run.x0, kept.pixels.data() + run.pixels, run.x1 - run.x0);
            x = run.x1;
        }
        // A row without runs still has x at 0 here and becomes black across its whole width.
        fillRow(d + x, w - x, Opaque);
    }
}

void stretchedRows(RasterOp op, const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                   const QImage& source, const int* cols, const int* rows, const SourceRuns* runs,
                   const int* first, std::vector<quint32>& stretched) {
    withOp(op, [&](auto o) {
        stretchedRowsAs<decltype(o)::value>(canvas, visible, top, bottom, source, cols, rows, runs,
                                            first, stretched);
    });
}

void ownSizeRows(RasterOp op, const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                 const QImage& source, int sourceX, int sourceY) {
    withOp(op, [&](auto o) {
        ownSizeRowsAs<decltype(o)::value>(canvas, visible, top, bottom, source, sourceX, sourceY);
    });
}

void writtenRows(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                 const QImage& source, int sourceX, int sourceY) {
    for (int y = top; y <= bottom; ++y)
        writeRow(canvas.row(y) + visible.left(),
                 sourceRow(source, sourceY + y - visible.top()) + sourceX, visible.width());
}

void clearedRows(const CanvasRows& canvas, const QRect& visible, int top, int bottom) {
    for (int y = top; y <= bottom; ++y)
        fillRow(canvas.row(y) + visible.left(), visible.width(), Opaque);
}

void copiedRows(const CanvasRows& canvas, const QRect& visible, int top, int bottom,
                const quint32* pixels) {
    // The kept rows are packed without padding, w pixels apart, and start at visible.top(), not at
    // top.
    const int w = visible.width();
    for (int y = top; y <= bottom; ++y)
        std::memcpy(canvas.row(y) + visible.left(), pixels + qsizetype(y - visible.top()) * w,
                    size_t(w) * 4);
}

void clearRect(QImage& canvas, const QRect& rect) {
    const QRect visible = rect & canvas.rect();
    if (visible.isEmpty())
        return;
    // bits() detaches a shared image first, so other copies keep their pixels.
    const CanvasRows rows{reinterpret_cast<quint32*>(canvas.bits()), canvas.bytesPerLine() / 4};
    clearedRows(rows, visible, visible.top(), visible.bottom());
}

} // namespace orv
