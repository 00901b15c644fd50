#include "summary_line.h"

#include <cstdint>
#include <string_view>

#include "directory_scan.h"
#include "entry_text.h"
#include "services.h"

namespace {

constexpr uint8_t BAR_ATTR = 0x4E;
constexpr uint8_t FIGURE_ATTR = 0x4F;
// The widest figure: twelve characters, as the largest 32-bit count takes them. One that wide
// starts at column 10 of the bytes used and covers the colon of "Bytes Used:".
constexpr size_t FIGURE_WIDTH = 12;

// Writes text so that it ends at column end - 1.
void put_figure(std::string_view text, uint16_t row, uint16_t end) {
  // Text longer than end starts at column 0 instead of wrapping below it. Three characters with
  // end 30 start at column 27.
  uint16_t start = static_cast<uint16_t>(end > text.size() ? end - text.size() : 0);
  VioWrtNAttr(FIGURE_ATTR, static_cast<uint32_t>(text.size()), row, start);
  VioWrtCharStr(text, row, start);
}

// a * b, held at 2^64 - 1 where it would pass that.
uint64_t saturating_product(uint64_t a, uint64_t b) {
  // Dividing first detects the overflow without performing it, and the test of b keeps the
  // division from being by zero.
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

}  // namespace

void draw_summary(const std::string& spec, uint64_t bytes_used) {
  // Drives count from A as 1, so 'C' (0x43) gives 3; an empty spec gives 0, the default drive.
  uint16_t drive = spec.empty() ? 0 : static_cast<uint16_t>(static_cast<uint8_t>(spec[0]) - 0x40);
  uint16_t row = 0;
  uint16_t column = 0;
  VioGetCurPos(&row, &column);
  VioWrtNAttr(BAR_ATTR, 80, row, 0);
  VioWrtCharStr("Bytes Used:             in     Files.   ", row, 0);
  VioWrtCharStr(" Bytes Free:              of            ", row, 40);
  put_figure(format_figure(bytes_used, FIGURE_WIDTH), row, 22);

  std::string count = std::to_string(entry_count);
  // Padding to three places makes the coloured field at least columns 27 to 29, even for one
  // digit.
  if (count.size() < 3) count.insert(0, 3 - count.size(), ' ');
  put_figure(count, row, 30);

  FSALLOCATE info;
  DosQFSInfo(drive, 1, &info, sizeof info);
  // Widening the first operand makes the multiplication 64-bit.
  uint64_t unit_bytes = uint64_t{info.cbSector} * info.cSectorUnit;
  put_figure(format_figure(saturating_product(info.cUnitAvail, unit_bytes), FIGURE_WIDTH), row, 64);
  put_figure(format_figure(saturating_product(info.cUnit, unit_bytes), FIGURE_WIDTH), row, 80);
  VioSetCurPos(static_cast<uint16_t>(row + 1), 0);
}
