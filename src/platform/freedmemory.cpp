#include "platform/freedmemory.h"

#include <malloc.h>

namespace orv {

void ReturnFreedMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

} // namespace orv
