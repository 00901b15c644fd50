#include "run_sequence.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "directory_scan.h"
#include "entry_list.h"
#include "header_bar.h"
#include "listing_order.h"
#include "options.h"
#include "search_request.h"
#include "search_spec.h"
#include "services.h"
#include "summary_line.h"

namespace {

// The fewest rows that leave one for entries between the header bar and the bottom two rows.
constexpr uint16_t MIN_ROWS = 4;

// Returns the status as well, so that a caller can report and leave in one return statement.
ExitStatus refuse(const std::string& why) {
  DosPutMessage("corvane: " + why);
  return EXIT_REFUSED;
}

// Writes text through teletype output, one line at a time from its first column.
void write_lines(std::string_view text) {
  // An empty line still moves the cursor down, while a line break at the very end adds no further
  // line: "a\n\nb\n" gives three lines.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    VioWrtTTY(text.substr(start, end - start));
    VioWrtTTY("\n\r");
    start = end + 1;
  }
}

// The line that says why a search found no directory to list.
std::string search_failure(const SearchSpec& spec, const Failure& failure) {
  if (failure.code == ERROR_INVALID_DRIVE) return "drive " + spec.drive + " does not exist";
  if (failure.code == ERROR_PATH_NOT_FOUND) return spec.place + ": no such directory";
  return "cannot read " + spec.place + ": " + failure_reason(failure);
}

}  // namespace

ExitStatus run_program(const std::vector<std::string>& arguments) {
  CommandLine line = read_command_line(arguments);
  switch (line.action) {
    case CommandLine::Action::help: write_lines(usage_text(shell_convention())); return EXIT_LISTED;
    case CommandLine::Action::version: write_lines(version_text()); return EXIT_LISTED;
    case CommandLine::Action::refuse:
      return refuse("unknown option '" + cp437_from_host(line.refused) +
                    "' (try --help; write -- before a name that starts with -)");
    case CommandLine::Action::refuse_switch: return refuse(switch_refusal(line.refused));
    case CommandLine::Action::list: break;
  }
  ExitStatus status;
  try {
    status = run_sequence(line.argument);
  } catch (const std::bad_alloc&) {
    // Memory runs out as any other resource does: the run ends as a failure, the terminal given
    // back by the host as at every end, and what the run held is freed by now for the message.
    status = refuse("not enough memory");
  }
  if (line.ignored > 0)
    DosPutMessage("corvane: " + std::to_string(line.ignored) +
                  (line.ignored == 1 ? " further argument" : " further arguments") + " ignored (" +
                  std::string(ignored_arguments_hint(shell_convention(), line.ignored_switch)) +
                  ")");
  return status;
}

ExitStatus run_sequence(std::string_view argument) {
  VIOMODEINFO mode;
  mode.cb = sizeof mode;
  VioGetMode(&mode);
  mode.col = 80;
  VioSetMode(&mode);

  uint32_t longest = 0;
  DosQSysInfo(QSV_MAX_PATH_LENGTH, &longest);
  if (argument.size() > longest)
    return refuse("the argument is longer than " + std::to_string(longest) + " bytes");

  uint16_t rows = std::min<uint16_t>(mode.row, 255);
  if (rows < MIN_ROWS)
    return refuse("the screen has " + std::to_string(rows) + " rows; it needs at least " +
                  std::to_string(MIN_ROWS));
  last_row = static_cast<uint16_t>(rows - 1);

  SearchRequest request = parse_search_request(argument, path_forms());
  if (request.network)
    return refuse(
        "the argument is a network path: name a drive and directory (C:\\...), or map the "
        "share to a drive letter");
  uint16_t drive = 0;
  uint32_t drive_map = 0;
  DosQCurDisk(&drive, &drive_map);
  if (drive == 0 && request.drive.empty())
    return refuse(
        "the current directory is on no drive (a network path): name a drive and directory "
        "(C:\\...), or map the share to a drive letter");

  SearchSpec spec = resolve_search_spec(request, longest);
  if (spec.status == SpecStatus::no_current_directory)
    return refuse(spec.current_directory.code == ERROR_PATH_NOT_FOUND
                      ? std::string("the current directory no longer exists")
                      : "the current directory cannot be named: " +
                            failure_reason(spec.current_directory));

  // The header shows the specification in CP437; the drive searches the request as typed.
  set_search_progress(show_reading);
  ScanResult scan = scan_directory(request);
  set_search_progress({});
  if (scan.named_entry) spec = named_entry_spec(std::move(spec));
  order_table.resize(entry_count);
  std::iota(order_table.begin(), order_table.end(), 0u);
  sort_listing();
  draw_header(spec.text);
  if (draw_listing(spec.text) == ListingEnd::aborted) return EXIT_ABORTED;
  draw_summary(spec.text, scan.bytes_used);

  if (scan.failure.code != NO_ERROR) return refuse(search_failure(spec, scan.failure));
  return EXIT_LISTED;
}
