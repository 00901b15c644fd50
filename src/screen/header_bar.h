// The header bar: the search specification, the free memory and the date and time on row 0.
#pragma once

#include <string>

#include "screen_rows.h"

// The longest specification the header shows whole; a longer one shows its first 3
// characters, "..." and its last 57.
inline constexpr size_t HEADER_SPEC_WIDTH = 63;

// Clears the screen and draws the header bar. spec is upper-cased in place.
void draw_header(std::string& spec);

// The free-memory figure: KiB, stepped up to MiB, GiB and TiB while 1024 or more, as "%3u"
// and the letter k, M, G or T.
std::string memory_figure(uint64_t bytes);
