// The two-column list and its pager.
#pragma once

#include <cstdint>
#include <string>

#include "screen_rows.h"

// Draws entry_table[index] with its left edge at column.
void draw_entry(uint16_t row, uint16_t column, uint32_t index);

enum class ListingEnd { complete, aborted };

// Draws the entries in listing order in two columns, page by page, pausing for a key after each
// full page and redrawing the header bar (with spec) for the next. Escape at a pause writes
// "Aborted" and ends the listing. Otherwise the cursor is left at the start of the row below the
// last page's longer column, where the summary line belongs.
ListingEnd draw_listing(std::string& spec);
