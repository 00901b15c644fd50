// The cell screen as lines of text, for standard output that is not a console (a pipe, a file).
#pragma once

#include <string>

#include "backend.h"
#include "win32.h"

// Writes teletype text as it comes and the screen's drawn rows as lines (trailing blanks and
// empty rows after the last drawn one dropped) whenever the program waits for a key, is about
// to clear the whole screen, or ends, if anything was drawn since the last time. Lines end in
// CR LF; characters are the CP437 glyphs in UTF-8. The screen is 80 by 25.
class WindowsTextDisplay : public Display {
 public:
  explicit WindowsTextDisplay(HANDLE output) : output_(output) {}

  void initial_size(uint16_t* rows, uint16_t* cols) override;
  void teletype(std::string_view text, const ScreenState& screen) override;
  void show(const ScreenState& screen, ShowReason reason) override;

  // Whether a write failed; nothing is written after one. A reader that went away is no
  // failure to report.
  bool failed() const { return failed_ && !reader_gone_; }
  // Why the write failed, in the system's words.
  DWORD failure() const { return failure_; }

 private:
  void write_out(const std::string& bytes);

  HANDLE output_;
  int tty_col_ = 0;      // the column teletype output has reached
  uint64_t dumped_ = 0;  // the screen's drawing count when last written
  bool failed_ = false;
  bool reader_gone_ = false;
  DWORD failure_ = 0;
};
