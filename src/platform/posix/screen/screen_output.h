// Standard output as the displays write it: whole blocks, cut only by a signal that ends the
// program, and a failure kept as a value for the end of the run.
#pragma once

#include <optional>
#include <string_view>

#include "terminal_guard.h"

class ScreenOutput {
 public:
  // Writes to fd; -1 when standard output was closed as the program started: every write fails.
  ScreenOutput(int fd, TerminalGuard& guard) : fd_(fd), guard_(guard) {}

  // Writes all of bytes as a TerminalGuard::Writing, waiting where the output is full; after is
  // where the bytes leave the terminal. In the terminal's background it first waits to be
  // brought to the foreground, and writes nothing if it is not. Once a write has failed nothing
  // more is written and the terminal is not touched again; a reader that went away ends the
  // program at once as SIGPIPE does. False when nothing was written.
  bool write(std::string_view bytes, const TerminalState& after);
  // The errno of the write that failed, if one did.
  std::optional<int> failure() const { return failure_; }

 private:
  int fd_;
  TerminalGuard& guard_;
  std::optional<int> failure_;
};
