#pragma once
// Which picture pixel the painter reads for each canvas pixel of a stretch.

#include <QRect>
#include <QSize>
#include <vector>

namespace orv {

// For every visible column and row of target (visible = target on the canvas), the picture
// column and row that the painter reads.
void sourceMap(const QRect& target, const QRect& visible, QSize picture, std::vector<int>& cols,
               std::vector<int>& rows);

// For each source column c, the first of the target's columns that reads column c or one
// beyond it (the columns read only grow along a row); false if they do not.
bool firstColumns(const int* cols, int w, int sourceWidth, std::vector<int>& first);

} // namespace orv
