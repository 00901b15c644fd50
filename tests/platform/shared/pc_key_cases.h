// The PC keys, one table for every host: a key with the modifiers held, and the lead code and
// scan code the keyboard services answer for it. Each host's test presses every key as its
// host reports it (a terminal's bytes, a console's key events) and must answer the same codes.
#pragma once

#include <cstdint>
#include <vector>

enum class PcKey {
  escape,
  enter,
  tab,
  backspace,
  letter_a,
  close_bracket,  // ']', whose scan code is Escape's character code
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
};

struct PcKeyHeld {
  bool alt = false;
  bool shift = false;
};

struct PcKeyCase {
  const char* what;
  PcKey key;
  PcKeyHeld held;
  uint8_t lead, scan;  // the first code read_key answers, and the scan code
};

inline std::vector<PcKeyCase> pc_key_cases() {
  constexpr PcKeyHeld ALT{true, false}, SHIFT{false, true}, ALT_SHIFT{true, true};
  return {
      {"escape", PcKey::escape, {}, 27, 0x01},
      {"alt+escape", PcKey::escape, ALT, 0, 0x01},
      {"enter", PcKey::enter, {}, 13, 0x1C},
      {"alt+enter", PcKey::enter, ALT, 0, 0x1C},
      {"tab", PcKey::tab, {}, 9, 0x0F},
      {"alt+tab", PcKey::tab, ALT, 0, 0xA5},
      {"shift+tab", PcKey::tab, SHIFT, 0, 0x0F},
      {"alt+shift+tab", PcKey::tab, ALT_SHIFT, 0, 0x0F},
      {"backspace", PcKey::backspace, {}, 8, 0x0E},
      {"alt+backspace", PcKey::backspace, ALT, 0, 0x0E},
      {"a", PcKey::letter_a, {}, 'a', 0x1E},
      {"alt+a", PcKey::letter_a, ALT, 0, 0x1E},
      {"]", PcKey::close_bracket, {}, ']', 0x1B},
      {"alt+]", PcKey::close_bracket, ALT, 0, 0x1B},
      {"up", PcKey::up, {}, 0xE0, 0x48},
      {"alt+up", PcKey::up, ALT, 0, 0x98},
      {"down", PcKey::down, {}, 0xE0, 0x50},
      {"alt+down", PcKey::down, ALT, 0, 0xA0},
      {"left", PcKey::left, {}, 0xE0, 0x4B},
      {"alt+left", PcKey::left, ALT, 0, 0x9B},
      {"right", PcKey::right, {}, 0xE0, 0x4D},
      {"alt+right", PcKey::right, ALT, 0, 0x9D},
      {"home", PcKey::home, {}, 0xE0, 0x47},
      {"alt+home", PcKey::home, ALT, 0, 0x97},
      {"end", PcKey::end, {}, 0xE0, 0x4F},
      {"alt+end", PcKey::end, ALT, 0, 0x9F},
      {"page up", PcKey::page_up, {}, 0xE0, 0x49},
      {"alt+page up", PcKey::page_up, ALT, 0, 0x99},
      {"page down", PcKey::page_down, {}, 0xE0, 0x51},
      {"alt+page down", PcKey::page_down, ALT, 0, 0xA1},
      {"insert", PcKey::insert, {}, 0xE0, 0x52},
      {"alt+insert", PcKey::insert, ALT, 0, 0xA2},
      {"delete", PcKey::del, {}, 0xE0, 0x53},
      {"alt+delete", PcKey::del, ALT, 0, 0xA3},
      {"F1", PcKey::f1, {}, 0, 0x3B},
      {"alt+F1", PcKey::f1, ALT, 0, 0x68},
      {"F2", PcKey::f2, {}, 0, 0x3C},
      {"alt+F2", PcKey::f2, ALT, 0, 0x69},
      {"F3", PcKey::f3, {}, 0, 0x3D},
      {"alt+F3", PcKey::f3, ALT, 0, 0x6A},
      {"F4", PcKey::f4, {}, 0, 0x3E},
      {"alt+F4", PcKey::f4, ALT, 0, 0x6B},
      {"F5", PcKey::f5, {}, 0, 0x3F},
      {"alt+F5", PcKey::f5, ALT, 0, 0x6C},
      {"F6", PcKey::f6, {}, 0, 0x40},
      {"alt+F6", PcKey::f6, ALT, 0, 0x6D},
      {"F7", PcKey::f7, {}, 0, 0x41},
      {"alt+F7", PcKey::f7, ALT, 0, 0x6E},
      {"F8", PcKey::f8, {}, 0, 0x42},
      {"alt+F8", PcKey::f8, ALT, 0, 0x6F},
      {"F9", PcKey::f9, {}, 0, 0x43},
      {"alt+F9", PcKey::f9, ALT, 0, 0x70},
      {"F10", PcKey::f10, {}, 0, 0x44},
      {"alt+F10", PcKey::f10, ALT, 0, 0x71},
      {"F11", PcKey::f11, {}, 0, 0x85},
      {"alt+F11", PcKey::f11, ALT, 0, 0x8B},
      {"F12", PcKey::f12, {}, 0, 0x86},
      {"alt+F12", PcKey::f12, ALT, 0, 0x8C},
  };
}
