/*
 * Builds the guard first, then the output, display and keyboard that hold references to it; a wake
 * noted while char_in() waits goes through the lambda to the display, which repaints.
 */
#include "terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include "terminal_display.h"
#include "text_display.h"

Terminal::Terminal(const HostMode& mode) {
  if (mode.keys == KeySource::standard_input) {
    key_fd_ = STDIN_FILENO;
  } else if (mode.keys == KeySource::controlling_terminal) {
    key_fd_ = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    own_key_fd_ = key_fd_ >= 0;
  }
  const bool terminal = mode.screen == ScreenMode::terminal;
  const int screen_fd = mode.output_closed ? -1 : STDOUT_FILENO;
  guard_ = std::make_unique<TerminalGuard>(key_fd_, screen_fd, terminal);
  output_ = std::make_unique<ScreenOutput>(screen_fd, *guard_);
  TerminalDisplay* drawn = nullptr;
  if (terminal) {
    auto display = std::make_unique<TerminalDisplay>(mode, *output_, *guard_);
    // Stays valid for the callback: display_ owns it and, declared before keys_, is destroyed
    // after it. Null for text output, where wakes are dropped.
    drawn = display.get();
    display_ = std::move(display);
  } else {
    display_ = std::make_unique<PosixTextDisplay>(mode.charset, key_fd_ >= 0, *output_);
  }
  keys_ = std::make_unique<TerminalKeyboard>(key_fd_, mode.charset, *guard_,
                                             [drawn](const Wakes& wakes) {
                                               if (drawn) drawn->wake(wakes);
                                             });
}

Terminal::~Terminal() {
  // Comes before the close, as the guard restores the modes through key_fd_.
  restore();
  if (own_key_fd_) ::close(key_fd_);
}

std::optional<int> Terminal::restore() {
  guard_->give_back();
  return output_->failure();
}
