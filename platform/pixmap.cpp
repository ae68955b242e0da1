#include "platform/pixmap.h"

#include <sys/mman.h>
#include <unistd.h>

namespace glyphmint {

namespace {

// Below this, a few page faults cost less than the calls.
constexpr size_t SmallestBackedBuffer = 64 * 1024;

} // namespace

void BackLargeBuffer(void* data, size_t bytes) {
    if (!data || bytes < SmallestBackedBuffer) return;
    static const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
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

Pixmap::Pixmap(int32_t width, int32_t height, uint32_t fill) : Width(width), Height(height) {
    const size_t count = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    Pixels.reserve(count);
    BackLargeBuffer(Pixels.data(), count * sizeof(uint32_t));
    // With a literal 0 the compiler clears by memset.
    if (fill == 0) {
        Pixels.assign(count, 0u);
    } else {
        Pixels.assign(count, fill);
    }
}

Pixmap::Pixmap(const Pixmap& other) : Width(other.Width), Height(other.Height) {
    Pixels.reserve(other.Pixels.size());
    BackLargeBuffer(Pixels.data(), other.Pixels.size() * sizeof(uint32_t));
    Pixels.assign(other.Pixels.begin(), other.Pixels.end());
}

} // namespace glyphmint
