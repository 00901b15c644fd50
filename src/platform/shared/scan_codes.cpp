/*
 * Builds a table from ASCII character to scan code once, for scan_code_of to read; with_modifiers
 * works from the key's own scan code instead and never consults the table.
 */
#include "scan_codes.h"

#include <array>

namespace {

// With Alt the cursor block keys and the function keys have scan codes of their own.
constexpr uint8_t ALT_CURSOR_OFFSET = 0x50;  // Alt+Up 0x98 ... Alt+Del 0xA3
constexpr uint8_t SCAN_ALT_F1 = 0x68, ALT_F11_OFFSET = 6;
constexpr uint8_t SCAN_ALT_TAB = 0xA5;

const std::array<uint8_t, 128> SCAN_CODES = [] {
  std::array<uint8_t, 128> t{};
  // A key's place in its row gives its code: "e", third in the row from 0x10, gets 0x12. Both
  // strings must keep step.
  auto row = [&](const char* keys, const char* shifted, uint8_t first) {
    for (int i = 0; keys[i]; ++i) {
      t[static_cast<uint8_t>(keys[i])] = static_cast<uint8_t>(first + i);
      if (shifted[i] != ' ') t[static_cast<uint8_t>(shifted[i])] = static_cast<uint8_t>(first + i);
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 0x02);
  row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
  row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
  row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
  t[' '] = 0x39;
  t[0x1B] = SCAN_ESCAPE;
  t['\b'] = SCAN_BACKSPACE;
  t['\t'] = SCAN_TAB;
  t['\r'] = SCAN_ENTER;
  for (int c = 1; c <= 26; ++c)
    if (c != '\b' && c != '\t' && c != '\r') t[c] = t['a' + c - 1];
  t[0] = 0x03;
  return t;
}();

}  // namespace

uint8_t scan_code_of(uint8_t ascii) { return ascii < 128 ? SCAN_CODES[ascii] : 0; }

KBDKEYINFO with_modifiers(KBDKEYINFO key, KeyModifiers held) {
  const uint8_t ch = key.chChar, scan = key.chScan;
  if (held.shift && ch == '\t') return KBDKEYINFO{LEAD_FUNCTION, SCAN_TAB};
  if (!held.alt) return key;
  if (ch == LEAD_CURSOR_BLOCK)
    return KBDKEYINFO{LEAD_FUNCTION, static_cast<uint8_t>(scan + ALT_CURSOR_OFFSET)};
  // F1 to F10 are consecutive, so F10 (0x44) becomes 0x71; F11 and F12 lie apart and need their
  // own offset.
  if (ch == LEAD_FUNCTION && scan >= SCAN_F1 && scan < SCAN_F1 + 10)
    return KBDKEYINFO{LEAD_FUNCTION, static_cast<uint8_t>(SCAN_ALT_F1 + (scan - SCAN_F1))};
  if (ch == LEAD_FUNCTION && (scan == SCAN_F11 || scan == SCAN_F12))
    return KBDKEYINFO{LEAD_FUNCTION, static_cast<uint8_t>(scan + ALT_F11_OFFSET)};
  if (ch == '\t') return KBDKEYINFO{LEAD_FUNCTION, SCAN_ALT_TAB};
  return KBDKEYINFO{LEAD_FUNCTION, scan};
}
