/*
 * Lays the scanned entries out in two columns under the header bar, pausing at each full page.
 * draw_listing walks order_table, whose values are indexes into entry_table, and hands each one to
 * draw_entry. The scan must have filled both tables, and last_row must be set, before it runs.
 */
#include "entry_list.h"

#include <algorithm>
#include <string_view>

#include "directory_scan.h"
#include "header_bar.h"
#include "listing_order.h"
#include "prefetch.h"
#include "services.h"

namespace {

constexpr uint16_t LEFT_COLUMN = 0;
constexpr uint16_t RIGHT_COLUMN = 42;
constexpr Cell DIVIDER{0xB3, 0x04};
constexpr uint8_t STAMP_ATTR = 0x06;
constexpr std::string_view PROMPT = "Press any key to continue";
constexpr uint16_t ESCAPE = 27;
// How far ahead in the listing order the entries to come are asked for from memory.
constexpr uint32_t PREFETCH_AHEAD = 16;

// The attributes are written separately because VioWrtCharStr changes characters only.
void put_field(std::string_view text, uint8_t attr, uint16_t row, uint16_t column) {
  VioWrtNAttr(attr, static_cast<uint32_t>(text.size()), row, column);
  VioWrtCharStr(text, row, column);
}

// The row where the left column hands over to the right one for a page of remaining entries.
uint16_t end_row_for(uint32_t remaining) {
  // The half is rounded up so the left column takes the odd entry, and 1 is added because the list
  // starts on row 1: 7 entries give 4 + 1 = 5, so the left column fills rows 1 to 4. With last_row
  // 24 the cap is 23, just below the last list row.
  uint32_t half = remaining / 2 + remaining % 2;
  return static_cast<uint16_t>(std::min<uint32_t>(half + 1, last_row - 1u));
}

}  // namespace

void draw_entry(uint16_t row, uint16_t column, uint32_t index) {
  const DirEntry& entry = entry_table[index];
  put_field(entry.name_text.data(), entry.name_attr, row, column);
  // Drawing the divider with left entries alone is enough, since the left column is never shorter
  // than the right.
  if (column == 0) VioWrtNCell(DIVIDER, 2, row, 39);
  put_field(entry.size_text.data(), entry.size_attr, row, static_cast<uint16_t>(column + 12));
  put_field(entry.stamp_text.data(), STAMP_ATTR, row, static_cast<uint16_t>(column + 23));
}

ListingEnd draw_listing(std::string& spec) {
  uint16_t row = header_row + 1;
  uint16_t column = LEFT_COLUMN;
  // An empty listing keeps this value, so the cursor ends directly below the header.
  uint16_t end_row = header_row + 1;
  if (entry_count > 0) {
    end_row = end_row_for(entry_count);
    for (uint32_t i = 0; i < entry_count; ++i) {
      // In listing order the entries lie scattered over a table far larger than the caches.
      if (i + PREFETCH_AHEAD < entry_count) {
        const DirEntry& ahead = entry_table[order_table[i + PREFETCH_AHEAD]];
        prefetch(&ahead);
        // This asks for the entry's last byte, in case the entry reaches into another cache line.
        prefetch(reinterpret_cast<const char*>(&ahead + 1) - 1);
      }
      draw_entry(row, column, order_table[i]);
      ++row;
      // With last_row 24 the list uses rows 1 to 22, so a full page is 44 entries.
      if (row > last_row - 2) {
        if (column == LEFT_COLUMN) {
          column = RIGHT_COLUMN;
          row = header_row + 1;
        } else {
          put_field(PROMPT, 0x0F, last_row, 0);
          VioSetCurPos(last_row, static_cast<uint16_t>(PROMPT.size()));
          if (read_key() == ESCAPE) {
            VioWrtTTY("\n\rAborted");
            return ListingEnd::aborted;
          }
          draw_header(spec);
          row = header_row + 1;
          column = LEFT_COLUMN;
          // i + 1 entries are drawn by now, and the rest decide where the new page splits. With
          // none left this gives row 1, and the listing ends on an empty page.
          end_row = end_row_for(entry_count - (i + 1));
        }
      }
      // Splits a page that is less than full; on a full one the check above has already changed
      // columns.
      if (row == end_row && column == LEFT_COLUMN) {
        column = RIGHT_COLUMN;
        row = header_row + 1;
      }
    }
  }
  // A line count of 0xFFFF blanks the whole rectangle, here everything from the summary's row
  // down.
  VioScrollDn(end_row, 0, last_row, 79, 0xFFFF, Cell{' ', 0x07});
  VioSetCurPos(end_row, 0);
  return ListingEnd::complete;
}
