// Turns the cell screen into what a terminal is sent. No I/O of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends.h"
#include "cp437.h"
#include "environment.h"
#include "screen_text.h"

// Brings a terminal's normal screen from what was last sent to what the cell screen holds,
// sending only what changed: a cursor move only where the next cell is not where the cursor
// stands, a colour change only where the attribute changes. Every cell's colours are explicit;
// blank cells are spaces in their attribute. The very first frame scrolls what the terminal
// showed up into its scrollback. A terminal smaller than the screen shows the part of it that
// holds the cursor; the part of the terminal outside the screen is erased whenever all is
// repainted. Teletype scrolling scrolls the screen's rows only, never the terminal's below them.
//
// With Colours::none every cell is drawn in the terminal's default colours, and an attribute
// keeps what those can show: reverse video where its background is not black (the header bar
// and the summary line), bold where its foreground is bright (directory names, the prompt). A
// cell whose foreground is its background shows as a blank, as it looks in colour.
class TerminalRenderer {
 public:
  explicit TerminalRenderer(Charset charset, Colours colours = Colours::full)
      : charset_(charset), colours_(colours) {}

  // Forgets what the terminal shows: the next frame repaints everything.
  void invalidate() { known_ = false; }
  // Appends the bytes of the next frame to out; nothing when nothing changed.
  void render(const ScreenState& screen, TerminalSize size, std::string& out);
  // Whether a frame has been sent since the last invalidate().
  bool painted() const { return known_; }
  // Where the last frame left the terminal's cursor (row and column from 0).
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }

 private:
  void move_to(int row, int col, std::string& out);
  void set_attr(uint8_t attr, std::string& out);
  void reset_attr(std::string& out);

  Charset charset_;
  Colours colours_;
  bool known_ = false;
  bool ever_painted_ = false;
  std::vector<Cell> shown_;
  std::vector<uint8_t> row_known_;
  TerminalSize size_;
  uint16_t screen_rows_ = 0;
  int top_ = 0;  // the screen's row and column shown at the terminal's top left
  int left_ = 0;
  uint64_t scrolled_seen_ = 0;
  int cursor_row_ = -1;  // where the terminal's cursor stands; -1: unknown
  int cursor_col_ = -1;
  int attr_ = -1;  // the attribute the terminal draws with; -1: unknown
  bool cursor_shown_ = false;
};
