// The program's fixed run sequence.
#pragma once

#include <string>
#include <vector>

// How a run ends.
enum ExitStatus : int {
  EXIT_LISTED = 0,   // the whole listing was shown
  EXIT_ABORTED = 1,  // Escape at a page pause
  EXIT_REFUSED = 2,  // a refused argument or screen, or a directory that could not be read
  // Standard output could not be written (a full disk).
  EXIT_OUTPUT_FAILED = 2,
};

// Sets the screen to 80 columns, resolves the first argument (CP437; further ones are ignored)
// into a search specification, scans, sorts and shows the listing with its header bar and
// summary line. Refusals write one line through DosPutMessage before anything is drawn.
ExitStatus run_sequence(const std::vector<std::string>& arguments);
