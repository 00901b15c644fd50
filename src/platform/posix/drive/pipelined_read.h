// The read of a whole directory with every entry's metadata, the metadata read as the names
// arrive: on the threads the budget allows, and on more where the file system answers slowly.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "dir_names.h"
#include "listed_search.h"

// Reads the names of the open, readable directory dir into names, and every entry's metadata
// ("." and ".." first, where with_dots), into a search of every entry whose hidden, system and
// directory bits lie in attr, in the host's order, named as the names' short names name them.
std::unique_ptr<ListedSearch> read_every_entry(int dir, DirNames& names, uint16_t attr,
                                               bool with_dots);

// Whether timed metadata reads were waiting on the file system: slower on average than a local
// file system in memory answers, with the reading thread having given up the processor to wait
// in at least every other read (waits: its voluntary context switches during the reads; -1
// where the host does not count them). A thread that was only kept off the processor, by a CPU
// quota or a busy machine, or that met one lock held elsewhere, did not wait on the file system
// however long the reads took: more threads there would compete for the same time.
bool waited_on_file_system(std::chrono::nanoseconds per_entry, long waits, size_t reads);
