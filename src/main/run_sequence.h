// The program's fixed run sequence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a run ends.
enum ExitStatus : int {
  EXIT_LISTED = 0,   // the whole listing was shown
  EXIT_ABORTED = 1,  // Escape at a page pause
  EXIT_REFUSED = 2,  // a refused argument, option or screen, or a directory not reached or read
  // Standard output could not be written (a full disk).
  EXIT_OUTPUT_FAILED = 2,
};

// Runs the program on its command-line arguments (host text): --help and --version write their
// text and end; an unknown option is refused; otherwise the first name is listed by
// run_sequence, and arguments after it are mentioned on standard error as ignored.
ExitStatus run_program(const std::vector<std::string>& arguments);

// Sets the screen to 80 columns, resolves the argument (host text) into a search
// specification, shown in CP437 and searched as typed, scans, sorts and shows the listing with its
// header bar and summary line. Refusals write one line through DosPutMessage before anything is
// drawn; a directory or drive that cannot be reached or read is named after the listing (which is
// then empty, or not complete).
ExitStatus run_sequence(std::string_view argument);
