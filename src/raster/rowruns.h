#pragma once
// The runs of a picture's rows that change the canvas under an operation: black under OR
// and XOR, white under AND, as in the corners of frames and around masks, leave it as it
// is and are never visited.

#include "raster/rasterop.h"

#include <QImage>
#include <vector>

namespace orv {

// Gaps shorter than this are combined along with the runs around them: a short skip costs
// more than it saves.
constexpr int ShortestSkip = 16;

// A run of a row that changes the canvas: its pixels combined with it, or, under AND with
// black, the canvas simply made black.
struct RowRun {
    int x0, x1;
    bool fill;
};

// A picture's runs under one operation, row by row in its own columns: a stretch reads
// only these, whatever its size.
struct SourceRuns {
    std::vector<RowRun> runs;
    std::vector<int> firstRun; // per row, and one past the last
    qint64 bytes() const {
        return qint64(runs.size() * sizeof(RowRun) + firstRun.size() * sizeof(int));
    }
};

// Finds the runs of rows; the bit masks of a row are its own, reused from row to row.
class RowRunFinder {
public:
    // The runs of one row added to out; short gaps between pixel runs are taken along.
    void findRuns(const quint32* row, int w, RasterOp op, std::vector<RowRun>& out);
    // Every row of a 32-bit picture.
    SourceRuns pictureRuns(const QImage& picture, RasterOp op);

private:
    std::vector<quint64> m_pixels, m_fills;
};

} // namespace orv
