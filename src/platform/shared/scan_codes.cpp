/*
 * Answers from a table of 128 ASCII codes, filled one keyboard row at a time: keys in a row have
 * consecutive codes, so a key's code is the row's first plus its position.
 */
#include "scan_codes.h"

#include <array>

namespace {

const std::array<uint8_t, 128> SCAN_CODES = [] {
  std::array<uint8_t, 128> t{};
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
  // Must follow the rows, whose letters it copies: Ctrl+E (5) takes 0x12 from 'e'. Backspace, Tab
  // and Enter keep their own keys.
  for (int c = 1; c <= 26; ++c)
    if (c != '\b' && c != '\t' && c != '\r') t[c] = t['a' + c - 1];
  t[0] = 0x03;
  return t;
}();

}  // namespace

uint8_t scan_code_of(uint8_t ascii) { return ascii < 128 ? SCAN_CODES[ascii] : 0; }
