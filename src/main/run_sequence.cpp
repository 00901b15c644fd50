/*
 * Carries out one run of the program, from the command line to the exit status. run_program
 * answers help, version and unknown options itself and hands anything else to run_sequence, which
 * checks the screen and the argument, then scans, sorts and draws. These steps share the global
 * entry table, order table, last row and scan error, so their order matters. Failures found before
 * the scan end the run with one message; a scan error is reported after the drawing.
 */
#include "run_sequence.h"

#include <algorithm>
#include <numeric>

#include "directory_scan.h"
#include "entry_list.h"
#include "header_bar.h"
#include "listing_order.h"
#include "options.h"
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
std::string search_failure(const std::string& spec, uint16_t error) {
  // The specification is split again to leave out the pattern: "C:\NOTES\*.*" is reported as
  // "C:\NOTES\".
  PathParts parts = split_path(spec);
  if (error == ERROR_INVALID_DRIVE) return "drive " + parts.drive + " does not exist";
  if (error == ERROR_PATH_NOT_FOUND) return parts.drive + parts.directory + ": no such directory";
  return "cannot read " + parts.drive + parts.directory + ": " + describe_error(error);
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
    case CommandLine::Action::list: break;
  }
  ExitStatus status = run_sequence(line.argument);
  // Ignored arguments are mentioned after the run, whether it succeeded or not, and leave its
  // status unchanged.
  if (line.ignored > 0)
    DosPutMessage("corvane: " + std::to_string(line.ignored) +
                  (line.ignored == 1 ? " further argument" : " further arguments") + " ignored (" +
                  std::string(ignored_arguments_hint(shell_convention())) + ")");
  return status;
}

ExitStatus run_sequence(std::string_view argument) {
  VIOMODEINFO mode;
  mode.cb = sizeof mode;
  VioGetMode(&mode);
  // Only the width is changed; the other fields go back as VioGetMode filled them in.
  mode.col = 80;
  VioSetMode(&mode);

  std::string shown = cp437_from_host(argument);
  // resolve_search_spec takes at most this many characters, so the length is checked before it is
  // called.
  if (shown.size() > MAX_PATH_TEXT)
    return refuse("the argument is longer than " + std::to_string(MAX_PATH_TEXT) + " characters");

  uint16_t rows = std::min<uint16_t>(mode.row, 255);
  if (rows < MIN_ROWS)
    return refuse("the screen has " + std::to_string(rows) + " rows; it needs at least " +
                  std::to_string(MIN_ROWS));
  // Rows count from 0, so 25 rows give a last row of 24. The check above keeps this from going
  // below 3.
  last_row = static_cast<uint16_t>(rows - 1);

  uint16_t drive = 0;
  uint32_t drive_map = 0;
  DosQCurDisk(&drive, &drive_map);
  if (drive == 0 && !names_drive(shown))
    return refuse(
        "the current directory is on no drive (a network path): name a drive and directory "
        "(C:\\...), or map the share to a drive letter");

  SpecStatus status = SpecStatus::ok;
  // This upper-cases shown in place, while argument keeps the text as typed for the search below.
  // The result is copied because the function reuses its buffer.
  std::string spec = resolve_search_spec(shown, &status);
  if (status == SpecStatus::too_long)
    return refuse("the search specification would be longer than " + std::to_string(MAX_PATH_TEXT) +
                  " characters");
  if (status == SpecStatus::no_current_directory)
    return refuse(current_directory_error == ERROR_PATH_NOT_FOUND
                      ? std::string("the current directory no longer exists")
                      : "the current directory cannot be named: " +
                            describe_error(current_directory_error));

  // The header shows the specification in CP437; the drive searches the argument as typed.
  uint64_t bytes_used = scan_directory(drive_search_spec(argument, spec).c_str());
  // Sorting reads entries through this table, so it must first hold each index from 0 to
  // entry_count - 1 once.
  order_table.resize(entry_count);
  std::iota(order_table.begin(), order_table.end(), 0u);
  sort_listing();
  draw_header(spec);
  // Escape leaves before the summary and the scan error, so an aborted run returns 1 even if the
  // scan failed partway.
  if (draw_listing(spec) == ListingEnd::aborted) return EXIT_ABORTED;
  draw_summary(spec, bytes_used);

  if (scan_error != NO_ERROR) return refuse(search_failure(spec, scan_error));
  return EXIT_LISTED;
}
