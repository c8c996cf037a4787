#pragma once
// A few threads kept for work that splits into independent pieces, such as the bands of rows
// of one drawing: started once, so that a frame does not pay for starting threads.

#include <functional>

namespace orv {

// Calls piece(i) for every i in [0, count), on the calling thread and on the kept helpers
// (one per further core, at most three), and returns when all have run. Pieces must not
// depend on each other. The first exception a piece raises is raised here once all have
// ended; the pieces not started by then are skipped.
void RunPieces(int count, const std::function<void(int)>& piece);

// RunPieces when `share`; otherwise the pieces run in turn on the calling thread, for work too
// small to pay for waking the helpers.
void RunPiecesIf(bool share, int count, const std::function<void(int)>& piece);

// How many threads RunPieces works with, the calling one included.
int PieceThreads();

} // namespace orv
