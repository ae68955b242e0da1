// How the process's allocator treats large blocks.
//
// Renders allocate and free frame-sized buffers again and again (a logo per
// render, a few scratch rows per word). By default the allocator maps large
// blocks afresh and returns freed memory to the system, so every render
// touches new pages, one fault each; on virtual machines that costs more
// than the drawing. Keeping freed memory in the process lets the next
// render reuse pages that are already there. The process then keeps the
// memory of its largest render until it exits, which is no more than its
// peak. The heap's first stretch is also asked for transparent huge pages,
// so that fresh buffers cost one fault per 2 MB rather than per 4 KB.
#pragma once

namespace glyphmint {

// Call once, early, from a program's main; the setting is process-wide.
void ReuseFreedMemory();

} // namespace glyphmint
