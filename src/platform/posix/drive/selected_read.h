// The read of the entries a search selects in a directory whose names are known.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "dir_names.h"
#include "listed_search.h"

// A search of the entries final_component (host text) selects (selected_entries) in the open,
// readable directory dir, whose names are names, whose hidden, system and directory bits lie in
// attr: their metadata read on the threads the budget allows while their short names are worked
// out, where they are still to be.
std::unique_ptr<ListedSearch> read_selected(int dir, DirNames& names,
                                            std::string_view final_component, uint16_t attr,
                                            bool with_dots);
