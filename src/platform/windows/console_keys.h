// Keys from the Windows console input.
#pragma once

#include <deque>
#include <functional>

#include "backend.h"
#include "win32.h"

// The PC keys one key event of the console gives: none for a key release or a key that only
// modifies others (Shift, Ctrl, Alt, the locks, the Windows keys); otherwise the key, once for
// every repeat. Escape is 27; cursor-block keys answer 0xE0 and function keys 0 with the PC scan
// code, both found by the virtual-key code (consoles differ in which flags they set); Alt with
// a printable key and Shift+Tab answer 0 and that key's scan code; any other key without a
// character answers 0 and scan code 0. A character answers its CP437 code, or '?'.
std::deque<KBDKEYINFO> keys_from_event(const KEY_EVENT_RECORD& event);

// The console's input as a keyboard, in a mode without line input or echo in which Ctrl+C
// stays a signal and the console reports changes of its buffer's size; the input's mode is
// restored by restore() or when it goes.
class ConsoleKeyboard : public Keyboard {
 public:
  // Told, while a key is awaited, that the console window may have changed its size: true at a
  // change of the buffer's size, false every so often (a console need not report a change of
  // its window alone).
  using WindowWatch = std::function<void(bool buffer_changed)>;

  // input must be a console input handle.
  explicit ConsoleKeyboard(HANDLE input, WindowWatch watch = nullptr);
  ~ConsoleKeyboard() override;
  ConsoleKeyboard(const ConsoleKeyboard&) = delete;
  ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

  uint16_t char_in(KBDKEYINFO* key) override;
  // Gives the input back in the mode it was found in, with the keys not read dropped.
  void restore();

 private:
  HANDLE input_;
  WindowWatch watch_;
  DWORD saved_mode_ = 0;
  bool restored_ = false;
  std::deque<KBDKEYINFO> keys_;
};
