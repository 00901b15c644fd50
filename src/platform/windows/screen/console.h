// The screen and keyboard on the Windows host, put together for one run: the console's display
// and keys, with Ctrl+C's handler, when standard output is a console; lines of text and no keys
// when it is not (a pipe, a file).
#pragma once

#include <optional>

#include "backends.h"
#include "console_display.h"
#include "control_c.h"
#include "keys.h"
#include "text_display.h"
#include "win32.h"

class Console {
 public:
  // Takes standard output, and the console's input (standard input, or the console's own where
  // standard input is redirected) when standard output is a console. One may exist at a time.
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Display* display() { return display_; }
  Keyboard* keyboard() { return keyboard_; }

  // Gives the console back as it was found: its modes and cursor, unread keys dropped. Once;
  // later calls do nothing. The error of a write to standard output that failed, 0 when none did.
  DWORD restore();
  // On a console of the program's own (started from Explorer), which closes with the program:
  // waits for a key, so that the listing, or why there is none, stays until then. After
  // restore(); elsewhere it does nothing.
  void wait_before_closing();

 private:
  // A keyboard for a run that has none: standard output is not a console.
  class NoKeyboard : public Keyboard {
   public:
    uint16_t char_in(KBDKEYINFO*) override { return ERROR_KBD_NO_INPUT; }
  };
  // The console to wait on before the program ends.
  struct ClosingWait {
    HANDLE output, input;
  };

  std::optional<ConsoleDisplay> console_;
  std::optional<WindowsTextDisplay> text_;
  std::optional<ConsoleKeyboard> keys_;
  NoKeyboard no_keyboard_;
  Display* display_ = nullptr;
  Keyboard* keyboard_ = &no_keyboard_;
  HANDLE own_input_ = INVALID_HANDLE_VALUE;
  std::optional<ClosingWait> closing_wait_;
  std::optional<ControlCHandler> control_c_;
  bool restored_ = false;
  DWORD failure_ = 0;
};
