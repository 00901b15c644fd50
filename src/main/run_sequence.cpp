#include "run_sequence.h"

#include <algorithm>
#include <numeric>

#include "directory_scan.h"
#include "entry_list.h"
#include "header_bar.h"
#include "listing_order.h"
#include "search_spec.h"
#include "services.h"
#include "summary_line.h"

namespace {

// The fewest rows that leave one for entries between the header bar and the bottom two rows.
constexpr uint16_t MIN_ROWS = 4;

ExitStatus refuse(const std::string& why) {
  DosPutMessage("corvane: " + why);
  return EXIT_REFUSED;
}

}  // namespace

ExitStatus run_sequence(const std::vector<std::string>& arguments) {
  VIOMODEINFO mode;
  mode.cb = sizeof mode;
  VioGetMode(&mode);
  mode.col = 80;
  VioSetMode(&mode);

  std::string argument = arguments.empty() ? std::string() : arguments[0];
  if (argument.size() > MAX_PATH_TEXT)
    return refuse("the argument is longer than " + std::to_string(MAX_PATH_TEXT) + " characters");

  uint16_t rows = std::min<uint16_t>(mode.row, 255);
  if (rows < MIN_ROWS)
    return refuse("the screen has " + std::to_string(rows) + " rows; it needs at least " +
                  std::to_string(MIN_ROWS));
  last_row = static_cast<uint16_t>(rows - 1);

  SpecStatus status = SpecStatus::ok;
  std::string spec = resolve_search_spec(argument, &status);
  if (status == SpecStatus::too_long)
    return refuse("the search specification would be longer than " +
                  std::to_string(MAX_PATH_TEXT) + " characters");
  if (status == SpecStatus::no_current_directory)
    return refuse("the current directory no longer exists or cannot be named");

  uint64_t bytes_used = scan_directory(spec.c_str());
  order_table.resize(entry_count);
  std::iota(order_table.begin(), order_table.end(), 0u);
  sort_listing();
  draw_header(spec);
  if (draw_listing(spec) == ListingEnd::aborted) return EXIT_ABORTED;
  draw_summary(spec, bytes_used);

  if (scan_error != NO_ERROR) {
    PathParts parts = split_path(spec);
    return refuse("cannot read " + parts.drive + parts.directory + ": " +
                  std::string(describe_error(scan_error)));
  }
  return EXIT_LISTED;
}
