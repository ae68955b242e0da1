#include "platform/pixmap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace glyphmint {

namespace {

// Below this, a few page faults cost less than the calls.
constexpr size_t SmallestBackedBuffer = 64 * 1024;
constexpr uintptr_t LargePageBytes = 2u * 1024u * 1024u;

uintptr_t PageSize() {
    static const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return pageSize;
}

size_t WholePages(size_t bytes) { return (bytes + PageSize() - 1) & ~(PageSize() - 1); }

// The sanitizers check only the blocks their own allocator hands out, so
// there large blocks come from calloc, which keeps them starting as 0.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool MapLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool MapLargeBlocks = false;
#else
constexpr bool MapLargeBlocks = true;
#endif
#else
constexpr bool MapLargeBlocks = true;
#endif

} // namespace

void BackLargeBuffer(void* data, size_t bytes) {
    if (!data || bytes < SmallestBackedBuffer) return;
    const uintptr_t pageSize = PageSize();
    // Whole pages around the buffer: the allocator owns the partial ones at
    // its ends, and advice changes no data.
    const uintptr_t first = reinterpret_cast<uintptr_t>(data) & ~(pageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes + pageSize - 1) & ~(pageSize - 1);
    void* start = reinterpret_cast<void*>(first);
    // Failures are harmless: the pages then come one fault at a time.
#ifdef MADV_HUGEPAGE
    madvise(start, end - first, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    madvise(start, end - first, MADV_POPULATE_WRITE);
#endif
}

void* AllocatePixelBlock(size_t bytes) {
    if (bytes < FreshZeroBytes) return ::operator new(bytes);
    if constexpr (!MapLargeBlocks) {
        void* block = std::calloc(bytes, 1);
        if (!block) throw std::bad_alloc();
        return block;
    }
    // One large page more than asked, so that the block can start on a
    // large-page boundary and every whole 2 MB of it can be a large page;
    // the ends beyond the block go back at once.
    const size_t length = WholePages(bytes);
    const size_t mapped = length + LargePageBytes;
    void* const region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(region);
    const uintptr_t aligned = (start + LargePageBytes - 1) & ~(LargePageBytes - 1);
    if (aligned > start) munmap(region, aligned - start);
    const uintptr_t tail = aligned + length;
    if (start + mapped > tail) munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
    void* const block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: pages still come when first touched, a fault per 2 MB
    // where the system has large pages. Untouched parts cost nothing.
    madvise(block, length, MADV_HUGEPAGE);
#endif
    return block;
}

void FreePixelBlock(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (bytes < FreshZeroBytes) {
        ::operator delete(block);
    } else if constexpr (!MapLargeBlocks) {
        std::free(block);
    } else {
        munmap(block, WholePages(bytes));
    }
}

Pixmap::Pixmap(int32_t width, int32_t height, uint32_t fill) : Width(width), Height(height) {
    const size_t count = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    Pixels.resize(count);
    // A large block starts as 0: only another fill is written.
    if (fill == 0 && count * sizeof(uint32_t) >= FreshZeroBytes) return;
    BackLargeBuffer(Pixels.data(), count * sizeof(uint32_t));
    std::fill(Pixels.begin(), Pixels.end(), fill);
}

Pixmap::Pixmap(const Pixmap& other) : Width(other.Width), Height(other.Height) {
    Pixels.resize(other.Pixels.size());
    BackLargeBuffer(Pixels.data(), other.Pixels.size() * sizeof(uint32_t));
    std::copy(other.Pixels.begin(), other.Pixels.end(), Pixels.begin());
}

void Pixmap::Reshape(int32_t width, int32_t height) {
    const size_t count = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    Width = width > 0 && height > 0 ? width : 0;
    Height = width > 0 && height > 0 ? height : 0;
    // Growing copies nothing: the old words need not survive, and the old
    // block goes before the new one is made.
    if (count > Pixels.capacity()) decltype(Pixels)().swap(Pixels);
    Pixels.resize(count);
}

} // namespace glyphmint
