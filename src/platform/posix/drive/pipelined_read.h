// The read of a whole directory with every entry's metadata, the metadata read as the names
// arrive: on the threads the budget allows, and on more where the file system answers slowly.
#pragma once

#include <cstdint>
#include <memory>

#include "dir_names.h"
#include "listed_search.h"

// Reads the names of the open, readable directory dir into names, and every entry's metadata
// ("." and ".." first, where with_dots), into a search of every entry whose hidden, system and
// directory bits lie in attr, in the host's order, named as the names' short names name them.
std::unique_ptr<ListedSearch> read_every_entry(int dir, DirNames& names, uint16_t attr,
                                               bool with_dots);
