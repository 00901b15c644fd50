// The screen written as lines of text, for a pipe, a file or a dumb terminal.
#pragma once

#include <string>
#include <string_view>

#include "backends.h"
#include "cp437.h"
#include "screen_output.h"
#include "screen_text.h"

class PosixTextDisplay : public Display {
 public:
  // keys_wait: the program waits for keys, so what was written must be out before each wait.
  PosixTextDisplay(Charset charset, bool keys_wait, ScreenOutput& output);

  // The screen is 80 by 25.
  void initial_size(uint16_t* rows, uint16_t* cols) override;
  // Teletype text and the screen's drawn rows as a TextStream writes them, lines ended by line
  // feeds.
  void teletype(std::string_view text, const ScreenState& screen) override;
  void show(const ScreenState& screen, ShowReason reason) override;

 private:
  // Output goes out in blocks of at least this many bytes, and before a wait or the end.
  static constexpr size_t BLOCK = 64 * 1024;
  void flush();

  TextStream stream_;
  bool keys_wait_;
  ScreenOutput& output_;
  std::string pending_;  // written, not yet sent
};
