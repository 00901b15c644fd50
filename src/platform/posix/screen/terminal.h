// The screen and keyboard on the host, put together for one run: the terminal guard, the
// display the host mode calls for (a terminal's normal screen, or lines of text) and the keys.
#pragma once

#include <memory>
#include <optional>

#include "backends.h"
#include "environment.h"
#include "keys.h"
#include "screen_output.h"
#include "terminal_guard.h"

class Terminal {
 public:
  // Takes the terminal over (see TerminalGuard). One may exist at a time.
  explicit Terminal(const HostMode& mode);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Display* display() { return display_.get(); }
  Keyboard* keyboard() { return keys_.get(); }

  // Gives the terminal back as it was found: colours reset, the cursor where the program left
  // it (on a line of its own), shown, autowrap on, the modes restored, unread input dropped.
  // The errno of a write to standard output that failed, if one did.
  std::optional<int> restore();

 private:
  int key_fd_ = -1;
  bool own_key_fd_ = false;
  std::unique_ptr<TerminalGuard> guard_;
  std::unique_ptr<ScreenOutput> output_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<TerminalKeyboard> keys_;
};
