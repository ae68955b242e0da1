// How the process's allocator treats large blocks.
//
// Frame-sized pixmaps are mapped on their own (platform/pixmap.h) and kept
// by each render's scratch; what is left on the heap are the other large
// blocks a render makes and drops again and again: the encoder's filtered
// rows of each logo, a word's ink labels, glyph bitmaps. By default the
// allocator maps blocks of some size afresh and returns freed memory to the
// system, so each of them would touch new pages, one fault each; on virtual
// machines that costs more than the work. Keeping freed memory in the
// process lets the next render reuse pages that are already there. The
// process then keeps the memory of its largest render until it exits,
// which is no more than its peak. The main heap's first stretch is also
// asked for transparent huge pages, for the blocks that the main thread
// itself makes (a logo written to standard output).
#pragma once

namespace glyphmint {

// Call once, early, from a program's main; the setting is process-wide.
void ReuseFreedMemory();

} // namespace glyphmint
