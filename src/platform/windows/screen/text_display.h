// The cell screen as lines of text, for standard output that is not a console (a pipe, a file).
#pragma once

#include <string>

#include "backends.h"
#include "screen_text.h"
#include "win32.h"

// Whether a write failed because its reader went away (a pager quit, a pipe's far end closed):
// ERROR_BROKEN_PIPE, ERROR_NO_DATA, or ERROR_PIPE_NOT_CONNECTED, which Wine gives.
bool reader_gone(DWORD error);

// The exit status of a run whose reader went away: the one of a listing ended before its end
// by its user (Escape).
inline constexpr UINT READER_GONE_STATUS = 1;

// Writes teletype text as it comes and the screen's drawn rows whenever the program waits for
// a key, is about to clear the whole screen, or ends, as a TextStream writes them, lines ended
// in CR LF, characters as the glyph table writes them. The screen is 80 by 25. A reader that
// goes away ends the program at once, with READER_GONE_STATUS and no message.
class WindowsTextDisplay : public Display {
 public:
  WindowsTextDisplay(HANDLE output, const GlyphTable& glyphs)
      : output_(output), stream_(glyphs, "\r\n") {}

  void initial_size(uint16_t* rows, uint16_t* cols) override;
  void teletype(std::string_view text, const ScreenState& screen) override;
  void show(const ScreenState& screen, ShowReason reason) override;

  // Why a write failed (nothing is written after one); 0 while none has.
  DWORD failure() const { return failure_; }

 private:
  void write_out(const std::string& bytes);

  HANDLE output_;
  TextStream stream_;
  DWORD failure_ = 0;
};
