#include "platform/process_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace glyphmint {

namespace {

// How much of the heap is set aside at once for transparent huge pages:
// room for the blocks of a scale-8 render and its save made on the main
// thread.
constexpr size_t HugePageHeapBytes = 96u * 1024u * 1024u;
constexpr uintptr_t HugePageBytes = 2u * 1024u * 1024u;

} // namespace

void ReuseFreedMemory() {
#ifdef M_MMAP_THRESHOLD
    // Blocks up to 32 MB (the allocator's largest threshold; the filtered
    // rows of a 2048 x 1024 logo are 8 MB) come from the heap instead of
    // mappings of their own...
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // ...and free memory at the heap's top stays for the next render.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

    // The first touch of every fresh page still costs a fault. The main
    // heap is grown once by HugePageHeapBytes of address space (pages are
    // given only when touched) and that range asked for transparent huge
    // pages, a fault per 2 MB instead of per 4 KB. Threads other than the
    // main one allocate from heaps of their own, which this does not reach;
    // their large blocks ask for huge pages themselves (BackLargeBuffer).
    // Where the kernel gives no huge pages the advice is ignored and
    // nothing changes.
    void* const before = sbrk(0);
    mallopt(M_TOP_PAD, static_cast<int>(HugePageHeapBytes));
    void* const probe = std::malloc(1024 * 1024);
    // The block is never used, so an optimiser may drop the malloc and free
    // pair (clang does), and the heap would not grow; this keeps the call.
    asm volatile("" : : "r"(probe) : "memory");
    void* const after = sbrk(0);
    mallopt(M_TOP_PAD, 128 * 1024); // the allocator's default
    if (probe && before != reinterpret_cast<void*>(-1) && after != reinterpret_cast<void*>(-1)) {
        const uintptr_t start = (reinterpret_cast<uintptr_t>(before) + HugePageBytes - 1) & ~(HugePageBytes - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(after) & ~(HugePageBytes - 1);
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    std::free(probe);
#endif
}

} // namespace glyphmint
