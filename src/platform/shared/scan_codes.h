// The PC keyboard's codes, as the keyboard services report keys on every host.
#pragma once

#include <cstdint>

#include "services.h"

// Lead codes of extended keys: the grey cursor-block keys, and the function keys, Alt+key and
// keys without a code of their own.
inline constexpr uint8_t LEAD_CURSOR_BLOCK = 0xE0;
inline constexpr uint8_t LEAD_FUNCTION = 0x00;

inline constexpr uint8_t SCAN_ESCAPE = 0x01;
inline constexpr uint8_t SCAN_BACKSPACE = 0x0E;
inline constexpr uint8_t SCAN_TAB = 0x0F;
inline constexpr uint8_t SCAN_ENTER = 0x1C;
inline constexpr uint8_t SCAN_UP = 0x48, SCAN_DOWN = 0x50, SCAN_LEFT = 0x4B, SCAN_RIGHT = 0x4D;
inline constexpr uint8_t SCAN_HOME = 0x47, SCAN_END = 0x4F, SCAN_PGUP = 0x49, SCAN_PGDN = 0x51;
inline constexpr uint8_t SCAN_INS = 0x52, SCAN_DEL = 0x53;
inline constexpr uint8_t SCAN_F1 = 0x3B, SCAN_F11 = 0x85, SCAN_F12 = 0x86;

// The modifiers held with a key that change what it answers.
struct KeyModifiers {
  bool alt = false;
  bool shift = false;
};

// The scan code of the key that types an ASCII character (0 for none): the US layout's keys,
// shifted or not, Ctrl+letter as the letter's key.
uint8_t scan_code_of(uint8_t ascii);

// What a key answers with the modifiers held, from what it answers alone (key): Shift+Tab 0 and
// Tab's scan code, with or without Alt; with Alt, the cursor-block keys, the function keys and
// Tab 0 and a scan code of their own (Alt+Up 0x98 ... Alt+Del 0xA3, Alt+F1-F10 0x68-0x71,
// Alt+F11 0x8B, Alt+F12 0x8C, Alt+Tab 0xA5), any other key 0 and its own scan code (0 for a
// character no key types); Shift alone changes no other key, whose character is already the
// shifted one.
KBDKEYINFO with_modifiers(KBDKEYINFO key, KeyModifiers held);
