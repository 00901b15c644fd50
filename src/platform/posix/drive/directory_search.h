// A search of one host directory: the entries its final component selects, with their short
// names and metadata, read at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "backends.h"
#include "dir_names.h"

// Searches the open, readable directory dir, whose names are names, for what final_component
// (host text) selects: the one entry whose host name it is, when it is a name with a dot and no
// wildcard that is not itself a valid 8.3 name (exactly, else the first in byte order without
// regard to case); otherwise every entry whose short name matches it as an 8+3 pattern, "." and
// ".." first where with_dots. Entries whose hidden, system and directory bits are not all in attr
// are passed over.
std::unique_ptr<DirectorySearch> search_directory(int dir, DirNames& names,
                                                  std::string_view final_component, uint16_t attr,
                                                  bool with_dots);

// Whether final_component selects every entry of a directory, so that the entries can be read
// as the directory's names arrive.
bool selects_every_entry(std::string_view final_component);

// search_directory for a final component that selects every entry, of a directory whose names
// are still to be read: reads them into names and reads the entries' metadata as the names
// arrive, on the threads the budget allows, and more where the file system answers slowly. The
// entries and their order are those of search_directory.
std::unique_ptr<DirectorySearch> search_while_reading(int dir, DirNames& names, uint16_t attr,
                                                      bool with_dots);
