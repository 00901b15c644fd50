#include "terminal_display.h"

#include <string>

TerminalDisplay::TerminalDisplay(const HostMode& mode, ScreenOutput& output, TerminalGuard& guard)
    : mode_(mode),
      output_(output),
      guard_(guard),
      renderer_(mode.charset, mode.colours),
      size_(mode.terminal),
      taken_again_(guard.taken_again()) {}

void TerminalDisplay::initial_size(uint16_t* rows, uint16_t* cols) {
  *rows = mode_.rows;
  *cols = mode_.cols;
}

void TerminalDisplay::paint(const ScreenState& screen) {
  if (!guard_.wait_for_foreground()) return;
  if (guard_.taken_again() != taken_again_) {
    // Taken again: the terminal shows what the shell wrote, perhaps at a size it took while
    // the program was stopped.
    taken_again_ = guard_.taken_again();
    follow_size();
    renderer_.invalidate();
  }
  std::string out;
  if (!renderer_.painted()) out += "\x1b[?7l";  // autowrap off for a first or fresh frame
  renderer_.render(screen, size_, out);
  if (out.empty()) return;
  started_ = true;
  output_.write(out, {TerminalUse::drawn_on,
                      screen.cursor_col == 0 ? CursorColumn::line_start : CursorColumn::within_line,
                      renderer_.cursor_row(), renderer_.cursor_col()});
  tty_col_ = 0;
}

void TerminalDisplay::teletype(std::string_view text, const ScreenState& screen) {
  shown_ = &screen;
  if (renderer_.painted()) return;
  std::string out;
  // A line wider than the terminal (the count of a read under way, in a narrow pane) is cut to
  // its width and never takes a row more: autowrap goes off with the first text too, for a
  // terminal made narrower meanwhile.
  if (!started_ && !unwrapped_) out += "\x1b[?7l";
  unwrapped_ = true;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      out += c;
      tty_col_ = 0;
    } else {
      if (tty_col_ < size_.cols) append_glyph(out, static_cast<uint8_t>(c), mode_.charset);
      ++tty_col_;
    }
  }
  output_.write(
      out, {started_ ? TerminalUse::drawn_on : TerminalUse::unwrapped,
            tty_col_ == 0 ? CursorColumn::line_start : CursorColumn::within_line, -1, tty_col_});
}

void TerminalDisplay::show(const ScreenState& screen, ShowReason reason) {
  shown_ = &screen;
  bool drawn = screen.draw_count != 0 || started_;
  if (reason != ShowReason::before_clear && drawn) paint(screen);
}

void TerminalDisplay::follow_size() {
  TerminalSize reported = read_terminal_size();
  size_ = terminal_size(reported.rows, reported.cols);
}

void TerminalDisplay::wake(const Wakes& wakes) {
  if (wakes.resized) follow_size();
  // Before the first frame there is nothing to repaint; a new size is simply kept for that frame.
  if (started_ && shown_) {
    renderer_.invalidate();
    paint(*shown_);
  }
}
