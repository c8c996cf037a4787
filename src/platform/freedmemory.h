#pragma once
// Memory the process has freed, given back to the system.

namespace orv {

// After a large passing piece of work (the check of a big profile at its open) the freed
// blocks stay with the allocator, and in the arena of the thread that made them; this hands
// the whole free pages back, so the program keeps only what it holds. From the first call on,
// every large block (a kept picture, a canvas) also goes back as soon as it is freed: the
// allocator would otherwise keep the largest freed size in its heap for reuse, and each move
// leaves several such pictures behind.
void ReturnFreedMemory();

} // namespace orv
