#include "platform/freedmemory.h"

#include <malloc.h>

namespace orv {

namespace {

// Blocks from this size on are mapped on their own and unmapped when freed. A fixed size
// also stops the allocator from raising it to the largest block freed so far (up to 32 MB),
// which would keep every later block of up to that size in the heap once freed. Below it,
// the pictures that each move makes and frees again (a sphere's group, a lettering) are
// reused from the heap rather than mapped and written anew every time.
constexpr int LargeBlock = 4 << 20;

} // namespace

void ReturnFreedMemory() {
#ifdef __GLIBC__
    ::mallopt(M_MMAP_THRESHOLD, LargeBlock);
    ::malloc_trim(0);
#endif
}

} // namespace orv
