/*
 * Turns teletype text and screens into plain text through stream_ and gathers it in pending_,
 * which goes to output_ in large blocks, at the end, or before a key wait when keys_wait_ is set.
 */
#include "text_display.h"

PosixTextDisplay::PosixTextDisplay(Charset charset, bool keys_wait, ScreenOutput& output)
    : stream_(glyph_table(charset), "\n"), keys_wait_(keys_wait), output_(output) {
  // Twice BLOCK, since a call can carry pending_ past BLOCK before it is flushed.
  pending_.reserve(2 * BLOCK);
}

void PosixTextDisplay::initial_size(uint16_t* rows, uint16_t* cols) {
  *rows = 25;
  *cols = 80;
}

void PosixTextDisplay::flush() {
  if (pending_.empty()) return;
  output_.write(pending_,
                {TerminalUse::untouched,
                 stream_.at_line_start() ? CursorColumn::line_start : CursorColumn::within_line});
  pending_.clear();
}

void PosixTextDisplay::teletype(std::string_view text, const ScreenState&) {
  stream_.teletype(text, pending_);
  if (pending_.size() >= BLOCK) flush();
}

void PosixTextDisplay::show(const ScreenState& screen, ShowReason reason) {
  stream_.show(screen, pending_);
  if (pending_.size() >= BLOCK || reason == ShowReason::end ||
      (reason == ShowReason::key_wait && keys_wait_))
    flush();
}
