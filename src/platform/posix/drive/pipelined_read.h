// The read of a whole directory with every entry's metadata, the metadata read as the names
// arrive: on the threads the budget allows, and on more where the file system answers slowly.
#pragma once

#include <chrono>
#include <cstdint>

#include "dir_read.h"
#include "listed_search.h"

// Reads the names of the open, readable directory dir into names, and every entry's metadata,
// added to search in the names' order; the names' short names are worked out beside the last
// metadata reads.
void read_every_entry(int dir, PosixListing& names, ListedSearch& search);

// Whether timed metadata reads were waiting on the file system: slower on average than a local
// file system in memory answers, with the reading thread having given up the processor to wait
// in at least every other read (waits: its voluntary context switches during the reads; -1
// where the host does not count them). A thread that was only kept off the processor, by a CPU
// quota or a busy machine, or that met one lock held elsewhere, did not wait on the file system
// however long the reads took: more threads there would compete for the same time.
bool waited_on_file_system(std::chrono::nanoseconds per_entry, long waits, size_t reads);
