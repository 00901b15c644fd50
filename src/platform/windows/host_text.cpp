/*
 * Converts names between UTF-16 and the program's UTF-8, carrying unpaired surrogates through as
 * three-byte sequences.
 */
#include "host_text.h"

#include "cp437.h"

std::string utf8_from_utf16(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    // Only a high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600. A lone one is written by itself.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    append_utf8(out, c);
  }
  return out;
}

char32_t decode_host_text(std::string_view text, size_t& pos) {
  const size_t start = pos;
  char32_t c = decode_utf8(text, pos);
  if (c != INVALID_UTF8) return c;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  // Reached only after strict decoding fails. ED A0 80 gives 0xD000 | 0x800 | 0 = 0xD800; the
  // second byte's range limits results to surrogates.
  if (start + 2 < text.size() && byte(start) == 0xED && byte(start + 1) >= 0xA0 &&
      byte(start + 1) <= 0xBF && (byte(start + 2) & 0xC0) == 0x80) {
    pos = start + 3;
    return 0xD000 | ((byte(start + 1) & 0x3F) << 6) | (byte(start + 2) & 0x3F);
  }
  return INVALID_UTF8;
}

std::wstring utf16_from_utf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    char32_t c = decode_host_text(text, pos);
    // A stray byte FF becomes U+00FF, so no input byte is dropped.
    if (c == INVALID_UTF8) c = static_cast<uint8_t>(text[start]);
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}
