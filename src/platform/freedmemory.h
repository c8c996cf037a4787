#pragma once
// Memory the process has freed, given back to the system.

namespace orv {

// After a large passing piece of work (the check of a big profile at its open) the freed
// blocks stay with the allocator, and in the arena of the thread that made them; this hands
// the whole free pages back, so the program keeps only what it holds.
void ReturnFreedMemory();

} // namespace orv
