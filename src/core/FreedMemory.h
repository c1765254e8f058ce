#pragma once

namespace glintfold {

// Hands the memory freed since back to the system. glibc keeps what a job freed (a PDF's pages, a
// reading's recognisers, a window's thumbnails) in its arenas for the process's next allocations, so
// a program idling in the tray after a job would hold the job's peak for good; called when a job or
// a window is over.
void giveBackFreedMemory();

// Makes every buffer of 256 KiB or more (a thumbnail, a page's pixels) a mapping of its own, given
// back whole when freed. glibc's default raises that threshold after each such free, up to 32 MiB, so
// that later pictures land in the arenas, where a long-running program keeps them for good. Called
// once, first thing in main().
void mapLargeBuffersApart();

} // namespace glintfold
