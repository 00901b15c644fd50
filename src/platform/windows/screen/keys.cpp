/*
 * Turns console key events into PC character and scan code pairs and serves them one at a time
 * through char_in. Events pass through keys_from_event into a queue, which char_in refills from
 * the console when it runs empty. Beside it a watcher thread peeks at the unread input for keys
 * that end the program. restore() stops both: it flags the watcher under watch_lock_, then drops
 * the input and puts the mode back under mutex_, which also guards the peeking.
 */
#include "keys.h"

#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include "cp437.h"
#include "scan_codes.h"

namespace {

constexpr uint8_t EXT = LEAD_CURSOR_BLOCK;
constexpr uint8_t FN = LEAD_FUNCTION;

// The scan code of a grey cursor-block key by its virtual-key code, or 0.
uint8_t cursor_block_scan(WORD vk) {
  switch (vk) {
    case VK_UP: return SCAN_UP;
    case VK_DOWN: return SCAN_DOWN;
    case VK_LEFT: return SCAN_LEFT;
    case VK_RIGHT: return SCAN_RIGHT;
    case VK_HOME: return SCAN_HOME;
    case VK_END: return SCAN_END;
    case VK_PRIOR: return SCAN_PGUP;
    case VK_NEXT: return SCAN_PGDN;
    case VK_INSERT: return SCAN_INS;
    case VK_DELETE: return SCAN_DEL;
    default: return 0;
  }
}

// F1 to F10 have consecutive scan codes, so F5 gives SCAN_F1 + 4; F11 and F12 lie outside that run
// and need their own cases.
uint8_t function_key_scan(WORD vk) {
  if (vk >= VK_F1 && vk <= VK_F10) return static_cast<uint8_t>(SCAN_F1 + (vk - VK_F1));
  if (vk == VK_F11) return SCAN_F11;
  if (vk == VK_F12) return SCAN_F12;
  return 0;
}

bool modifier_only(WORD vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
  }
}

// The key the event reports, as it answers alone.
KBDKEYINFO unmodified_key_of(const KEY_EVENT_RECORD& event) {
  // The order matters: keys known by virtual-key code are settled before the character is looked
  // at, so an arrow key whose character is 0 answers its scan code and not the {FN, 0} of a key
  // without a character.
  const WORD vk = event.wVirtualKeyCode;
  const char32_t ch = event.uChar.UnicodeChar;
  if (vk == VK_ESCAPE) return KBDKEYINFO{27, SCAN_ESCAPE};
  if (uint8_t scan = cursor_block_scan(vk)) return KBDKEYINFO{EXT, scan};
  if (uint8_t scan = function_key_scan(vk)) return KBDKEYINFO{FN, scan};
  if (vk == VK_TAB && (event.dwControlKeyState & SHIFT_PRESSED)) return KBDKEYINFO{'\t', SCAN_TAB};
  if (ch == 0) return KBDKEYINFO{FN, 0};
  if (ch < 0x80)
    return KBDKEYINFO{static_cast<uint8_t>(ch), scan_code_of(static_cast<uint8_t>(ch))};
  // Half of a surrogate pair is no character by itself, so it skips the table and ends up as '?',
  // as does a character for which the table gives 0.
  uint8_t code = ch >= 0xD800 && ch < 0xE000 ? 0 : cp437_from_unicode(ch);
  return KBDKEYINFO{code ? code : static_cast<uint8_t>('?'), 0};
}

// AltGr+Q on a German layout arrives as Right Alt with Left Ctrl and the character '@': alt comes
// out false and the key stays a plain '@'.
KBDKEYINFO key_of(const KEY_EVENT_RECORD& event) {
  const DWORD state = event.dwControlKeyState;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  // AltGr reads as Right Alt with Ctrl: it types characters, it is no Alt key.
  const bool alt = (state & LEFT_ALT_PRESSED) || ((state & RIGHT_ALT_PRESSED) && !ctrl);
  return with_modifiers(unmodified_key_of(event), KeyModifiers{alt, (state & SHIFT_PRESSED) != 0});
}

}  // namespace

std::deque<KBDKEYINFO> keys_from_event(const KEY_EVENT_RECORD& event) {
  std::deque<KBDKEYINFO> keys;
  if (!event.bKeyDown || modifier_only(event.wVirtualKeyCode) || is_control_break(event))
    return keys;
  // A character beyond the first plane comes as two halves: one key, from the first.
  if (event.uChar.UnicodeChar >= 0xDC00 && event.uChar.UnicodeChar < 0xE000) return keys;
  // A repeat count of 0 still gives one key; a count of 3 gives three equal entries.
  keys.assign(event.wRepeatCount == 0 ? 1 : event.wRepeatCount, key_of(event));
  return keys;
}

bool is_control_c(const KEY_EVENT_RECORD& event) {
  const bool ctrl = (event.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  return event.bKeyDown && ctrl && event.wVirtualKeyCode == 'C';
}

bool is_control_break(const KEY_EVENT_RECORD& event) {
  return event.bKeyDown && event.wVirtualKeyCode == VK_CANCEL;
}

bool control_c_is_a_key(bool mode_set, bool found_known, DWORD found_mode) {
  if (mode_set) return false;
  // A mode that cannot be read is taken as the console's default, which has it.
  return found_known && !(found_mode & ENABLE_PROCESSED_INPUT);
}

ConsoleKeyboard::ConsoleKeyboard(HANDLE input, WindowWatch watch,
                                 std::function<void()> on_control_c)
    : input_(input), watch_(std::move(watch)), on_control_c_(std::move(on_control_c)) {
  // saved_mode_ stays 0 when the mode cannot be read, so restore() writes it back only if the read
  // and the change both succeeded.
  const bool found_known = GetConsoleMode(input_, &saved_mode_);
  const bool mode_set = SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
  restore_mode_ = mode_set && found_known;
  control_c_key_ = control_c_is_a_key(mode_set, found_known, saved_mode_);
  // Started last, because the thread reads control_c_key_ through ends_program.
  if (on_control_c_) {
    try {
      watcher_.emplace([this] { watch_for_ending_keys(); });
    } catch (const std::system_error&) {
      // Without the thread such a key still ends the program, at the next pause.
    }
  }
}

ConsoleKeyboard::~ConsoleKeyboard() {
  // Has to come before the reset, which joins the thread: restore() sets the flag that ends the
  // thread's loop.
  restore();
  watcher_.reset();
}

bool ConsoleKeyboard::ends_program(const KEY_EVENT_RECORD& event) const {
  return on_control_c_ && (is_control_break(event) || (control_c_key_ && is_control_c(event)));
}

bool ConsoleKeyboard::ending_key_waiting() {
  // Held through the peek, so that restore() on another thread cannot give the input back halfway;
  // after it, restored_ turns the look away.
  std::lock_guard lock(mutex_);
  DWORD pending = 0;
  if (restored_ || !GetNumberOfConsoleInputEvents(input_, &pending) || pending == 0) return false;
  std::vector<INPUT_RECORD> records(pending);
  DWORD count = 0;
  if (!PeekConsoleInputW(input_, records.data(), pending, &count)) return false;
  for (DWORD i = 0; i < count && i < pending; ++i)
    if (records[i].EventType == KEY_EVENT && ends_program(records[i].Event.KeyEvent)) return true;
  return false;
}

void ConsoleKeyboard::watch_for_ending_keys() {
  // Soon enough after the key to seem at once; a look costs one query of the input.
  constexpr auto LOOK_EVERY = std::chrono::milliseconds(100);
  std::unique_lock held(watch_lock_);
  while (!watch_stop_.wait_for(held, LOOK_EVERY, [this] { return watch_stopping_; })) {
    // Released while looking and while calling on_control_c_, since that call may run restore() on
    // this same thread, which takes watch_lock_ itself.
    held.unlock();
    if (ending_key_waiting()) {
      on_control_c_();
      return;
    }
    held.lock();
  }
}

uint16_t ConsoleKeyboard::char_in(KBDKEYINFO* key) {
  // Soon enough to follow a window being dragged to a new size; a check costs one query of the
  // buffer's state.
  constexpr DWORD WINDOW_CHECK_MS = 250;
  // Loops until a key is queued: a batch of key releases, lone Shift presses or size events leaves
  // the queue empty. One batch can also queue several keys, and later calls take those without
  // touching the console.
  while (keys_.empty()) {
    if (restored_) return ERROR_KBD_NO_INPUT;
    // With a watch the wait is cut into slices so the window's size can be checked between them;
    // without one, ReadConsoleInputW does the blocking.
    if (watch_) {
      DWORD wait = WaitForSingleObject(input_, WINDOW_CHECK_MS);
      if (wait == WAIT_TIMEOUT) {
        watch_(false);
        continue;
      }
      if (wait != WAIT_OBJECT_0) return ERROR_KBD_NO_INPUT;
    }
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, records, 64, &count)) return ERROR_KBD_NO_INPUT;
    bool buffer_changed = false;
    for (DWORD i = 0; i < count; ++i) {
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) buffer_changed = true;
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
      if (ends_program(event)) on_control_c_();
      std::deque<KBDKEYINFO> keys = keys_from_event(event);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    // Called once after the whole batch, however many size events it held, with its keys already
    // queued.
    if (buffer_changed && watch_) watch_(true);
  }
  *key = keys_.front();
  keys_.pop_front();
  return NO_ERROR;
}

void ConsoleKeyboard::restore() {
  {
    // The flag is set under the lock the watcher tests it with, so the wake-up cannot slip in
    // between its test and its wait. The thread is not joined here, as restore() may be running on
    // it.
    std::lock_guard stop(watch_lock_);
    watch_stopping_ = true;
  }
  watch_stop_.notify_all();
  std::lock_guard lock(mutex_);
  if (restored_) return;
  restored_ = true;
  FlushConsoleInputBuffer(input_);
  if (restore_mode_) SetConsoleMode(input_, saved_mode_);
}
