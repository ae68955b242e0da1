#include "platform/process_memory.h"

#include <malloc.h>

namespace glyphmint {

void ReuseFreedMemory() {
#ifdef M_MMAP_THRESHOLD
    // Blocks up to 32 MB (the allocator's largest threshold; a 2048 x 1024
    // frame is 8 MB) come from the heap instead of mappings of their own...
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // ...and free memory at the heap's top stays for the next render.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace glyphmint
