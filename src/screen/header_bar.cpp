/*
 * Clears the screen and paints the top bar in a fixed order: free memory, then the specification,
 * then date and time. Each part is drawn over the one before, so a specification longer than 54
 * characters runs into the free-memory text.
 */
#include "header_bar.h"

#include <cstdio>

#include "entry_text.h"
#include "services.h"

namespace {

// The longest specification the header shows whole: it ends before the date at column 65.
constexpr size_t HEADER_SPEC_WIDTH = 63;

}  // namespace

std::string memory_figure(uint64_t bytes) {
  uint64_t value = bytes >> 10;
  const char* unit = "kMGT";
  // Each step drops the remainder, and the look at the following letter stops at T, where the
  // number may pass 1023. 3 GiB starts as 3145728 and goes through 3072 to 3, giving "  3G".
  while (value >= 1024 && unit[1] != '\0') {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%3llu%c", static_cast<unsigned long long>(value), *unit);
  return text;
}

void draw_header(std::string& spec) {
  VioScrollDn(0, 0, last_row, 79, 0xFFFF, Cell{' ', 0x00});
  VioWrtNAttr(0x1C, 40, header_row, 40);
  VioWrtCharStr("Free:", header_row, 54);
  // Starting from 0 makes the figure read "  0k" if the call stores nothing.
  uint64_t available = 0;
  DosMemAvail(&available);
  VioWrtCharStr(memory_figure(available), header_row, 60);

  VioWrtNAttr(0x1D, 40, header_row, 0);
  for (char& c : spec)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (spec.size() <= HEADER_SPEC_WIDTH)
    VioWrtCharStr(spec, header_row, 0);
  else
    VioWrtCharStr(spec.substr(0, 3) + "..." + spec.substr(spec.size() - 57), header_row, 0);

  DATETIME now;
  DosGetDateTime(&now);
  VioWrtNAttr(0x1E, 15, header_row, 65);
  VioWrtCharStr(format_date(now.month, now.day, now.year), header_row, 65);
  VioWrtCharStr(format_time(now.hours, now.minutes), header_row, 74);
}
