// The screen drawn on a terminal's normal screen.
#pragma once

#include <string_view>

#include "backends.h"
#include "environment.h"
#include "renderer.h"
#include "screen_output.h"
#include "terminal_guard.h"

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(const HostMode& mode, ScreenOutput& output, TerminalGuard& guard);

  void initial_size(uint16_t* rows, uint16_t* cols) override;
  // Before the first frame teletype text goes to the terminal at its cursor; after it, the
  // text is drawn with the screen.
  void teletype(std::string_view text, const ScreenState& screen) override;
  // A run that never drew on the screen (a refusal) leaves the terminal as it was.
  void show(const ScreenState& screen, ShowReason reason) override;
  bool live() const override { return true; }
  // Repaints the screen last shown, at the terminal's size now when it was resized.
  void wake(const Wakes& wakes);

 private:
  // Sends what changed, once the program is in the terminal's foreground; after the terminal
  // was taken again, everything at the terminal's size then.
  void paint(const ScreenState& screen);
  void follow_size();  // takes the size the terminal reports now

  HostMode mode_;
  ScreenOutput& output_;
  TerminalGuard& guard_;
  TerminalRenderer renderer_;
  TerminalSize size_;
  const ScreenState* shown_ = nullptr;  // the screen last shown
  bool started_ = false;                // whether a frame was sent
  int tty_col_ = 0;                     // the column teletype output reached before any frame
  bool unwrapped_ = false;              // whether teletype output turned autowrap off
  unsigned taken_again_;                // the guard's count of takes when last painted
};
