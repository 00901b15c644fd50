#include "text_display.h"

#include "screen_text.h"

TextDisplay::TextDisplay(Charset charset, bool keys_wait, ScreenOutput& output)
    : charset_(charset), keys_wait_(keys_wait), output_(output) {
  pending_.reserve(2 * BLOCK);
}

void TextDisplay::initial_size(uint16_t* rows, uint16_t* cols) {
  *rows = 25;
  *cols = 80;
}

void TextDisplay::flush() {
  if (pending_.empty()) return;
  output_.write(pending_, TerminalUse::untouched,
                tty_col_ == 0 ? CursorColumn::line_start : CursorColumn::within_line);
  pending_.clear();
}

void TextDisplay::teletype(std::string_view text, const ScreenState&) {
  for (char c : text) {
    if (c == '\n') {
      pending_ += '\n';
      tty_col_ = 0;
    } else if (c == '\r') {
      if (tty_col_ != 0) pending_ += '\n';  // a text stream has no way back to the line's start
      tty_col_ = 0;
    } else {
      append_glyph(pending_, static_cast<uint8_t>(c), charset_);
      ++tty_col_;
    }
  }
  if (pending_.size() >= BLOCK) flush();
}

void TextDisplay::show(const ScreenState& screen, ShowReason reason) {
  if (screen.draw_count != written_draws_) {
    if (tty_col_ != 0) pending_ += '\n';
    pending_ += text_lines(screen, charset_);
    written_draws_ = screen.draw_count;
    tty_col_ = 0;
  }
  if (pending_.size() >= BLOCK || reason == ShowReason::end ||
      (reason == ShowReason::key_wait && keys_wait_))
    flush();
}
