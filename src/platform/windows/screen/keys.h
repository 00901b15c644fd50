// Keys from the Windows console input.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <optional>

#include "backends.h"
#include "threads.h"
#include "win32.h"

// The PC keys one key event of the console gives: none for a key release or a key that only
// modifies others (Shift, Ctrl, Alt, the locks, the Windows keys); otherwise the key, once for
// every repeat. Escape is 27; cursor-block keys answer 0xE0 and function keys 0 with the PC scan
// code, both found by the virtual-key code (consoles differ in which flags they set); any other
// key without a character answers 0 and scan code 0. A character answers its CP437 code, or '?'.
// With Alt (AltGr is none) or Shift held, a key answers as with_modifiers says.
std::deque<KBDKEYINFO> keys_from_event(const KEY_EVENT_RECORD& event);

// Whether a key event is Ctrl+C.
bool is_control_c(const KEY_EVENT_RECORD& event);

// Whether a key event is Ctrl+Break (VK_CANCEL), which some consoles hand over as a key and
// signal no control event for. It gives no key.
bool is_control_break(const KEY_EVENT_RECORD& event);

// Whether Ctrl+C reaches the program as a key rather than as the console's signal: when the
// input mode in force lacks ENABLE_PROCESSED_INPUT. mode_set says whether the keyboard's own
// mode (which has it) was set; otherwise the mode found is in force, where it could be read
// (found_known).
bool control_c_is_a_key(bool mode_set, bool found_known, DWORD found_mode);

// The console's input as a keyboard, in a mode in which Ctrl+C stays a signal and the console
// reports changes of its buffer's size; the input's mode is restored by restore() or when it
// goes. Keys are read with ReadConsoleInputW, which takes every key event as it comes whatever
// the mode (line input and echo are the modes of ReadConsole and ReadFile), so a console that
// refuses the mode still gives keys; where Ctrl+C then arrives as a key, it is handed to
// on_control_c, which ends the program as the signal would. So is Ctrl+Break, in whichever
// mode it arrives as a key. Such a key ends the program while no key is awaited too (during a
// slow read): a thread of the keyboard's looks for one among the keys not yet read, a few
// times a second, leaving them to be read.
class ConsoleKeyboard : public Keyboard {
 public:
  // Told, while a key is awaited, that the console window may have changed its size: true at a
  // change of the buffer's size, false every so often (a console need not report a change of
  // its window alone).
  using WindowWatch = std::function<void(bool buffer_changed)>;

  // input must be a console input handle.
  explicit ConsoleKeyboard(HANDLE input, WindowWatch watch = nullptr,
                           std::function<void()> on_control_c = nullptr);
  ~ConsoleKeyboard() override;
  ConsoleKeyboard(const ConsoleKeyboard&) = delete;
  ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

  uint16_t char_in(KBDKEYINFO* key) override;
  // Gives the input back in the mode it was found in, with the keys not read dropped. Safe on
  // any thread; once it has run, char_in answers no more keys and nothing looks at the input.
  void restore();

 private:
  // Whether a key event ends the program (is handed to on_control_c).
  bool ends_program(const KEY_EVENT_RECORD& event) const;
  // Whether such a key is among those not yet read; it reads none of them.
  bool ending_key_waiting();
  // The watching thread's loop, until restore().
  void watch_for_ending_keys();

  HANDLE input_;
  WindowWatch watch_;
  std::function<void()> on_control_c_;
  DWORD saved_mode_ = 0;
  bool restore_mode_ = false;  // the mode was found and changed
  bool control_c_key_ = false;
  Mutex mutex_;
  std::atomic<bool> restored_{false};
  std::deque<KBDKEYINFO> keys_;
  Mutex watch_lock_;
  ConditionVariable watch_stop_;
  bool watch_stopping_ = false;
  std::optional<Thread> watcher_;  // last: joined first as the keyboard goes
};
