// The header bar: the search specification, the free memory and the date and time on row 0.
#pragma once

#include <string>

#include "screen_rows.h"

// Clears the screen and draws the header bar. spec is upper-cased in place; one longer than 63
// characters shows its first 3, "..." and its last 57.
void draw_header(std::string& spec);

// The free-memory figure: KiB, stepped up to MiB, GiB and TiB while 1024 or more, as "%3u"
// and the letter k, M, G or T.
std::string memory_figure(uint64_t bytes);
