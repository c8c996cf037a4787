// Freed memory handed back to the system.

#include "platform/freedmemory.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>

using namespace orv;

namespace {

// A block written whole, as a picture is, so that its pages are resident.
char* writtenBlock(size_t bytes) {
    char* p = static_cast<char*>(std::malloc(bytes));
    std::memset(p, 1, bytes);
    asm volatile("" : : "r"(p) : "memory"); // the block is used
    return p;
}

// What the allocator keeps free in its heaps, not handed back.
size_t heldFree() {
    return mallinfo2().fordblks;
}

TEST(FreedMemory, LargeBlocksGoBackAsSoonAsTheyAreFreed) {
    ReturnFreedMemory();
    // A large block freed first would teach the allocator to keep every smaller one in its
    // heap after it is freed; the pictures of a move come and go like this.
    std::free(writtenBlock(24 << 20));
    const size_t before = heldFree();
    char* pictures[4];
    for (char*& p : pictures)
        p = writtenBlock(6 << 20);
    for (char* p : pictures)
        std::free(p);
    EXPECT_LT(heldFree(), before + (6 << 20));
}

} // namespace
