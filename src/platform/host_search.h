// A search of one host directory: the entries its final component selects, with their short
// names and metadata, read at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "backend.h"
#include "host_names.h"

// Searches the open, readable directory dir, whose names are names, for what final_component
// selects: the one entry whose host name it is, when it is a name with a dot and no wildcard
// that is not itself a valid 8.3 name (exactly, else the first in byte order without regard to
// ASCII case); otherwise every entry whose short name matches it as an 8+3 pattern, "." and ".."
// first where with_dots. Entries whose hidden, system and directory bits are not all in attr
// are passed over.
std::unique_ptr<DirectorySearch> search_directory(int dir, DirNames& names,
                                                  std::string_view final_component,
                                                  uint16_t attr, bool with_dots);
