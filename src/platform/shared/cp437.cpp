/*
 * Converts between CP437 bytes and Unicode text through tables indexed by the byte. Towards CP437,
 * decode_utf8 takes one character at a time off the string and cp437_from_unicode finds its byte
 * in a reversed, sorted copy of the glyph table's upper half; its answer of 0 is what becomes the
 * replacement. The other way, each byte's glyph is read from the table and encoded by append_utf8.
 */
#include "cp437.h"

#include <algorithm>
#include <utility>

const std::array<char32_t, 256> CP437_GLYPHS = [] {
  std::array<char32_t, 256> t{};
  constexpr char32_t low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int i = 0; i < 32; ++i) t[i] = low[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  // 0x7F is a control character in ASCII but has a glyph here, so the loop above stops at 126.
  t[127] = 0x2302;
  for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
  return t;
}();

const std::array<char, 256> CP437_ASCII = [] {
  std::array<char, 256> t{};
  std::string_view high =
      "CueaaaaceeeiiiAA"
      "EaAooouuyOUcLYPf"
      "aiounNao?--?"
      "?!<>"
      "###|++++++|+++++"
      "++++-++++++++=++"
      "+++++++++++#####"
      "aBGpSsutFTOd8fen"
      "=+><||/=o..Vn2# ";
  // Must come before the assignments below: codes they leave alone, such as 0x01 and 0x7F, keep
  // the '?'.
  t.fill('?');
  t[0x00] = ' ';
  t[0x07] = 'o';
  t[0x10] = t[0x1A] = '>';
  t[0x11] = t[0x1B] = '<';
  t[0x12] = t[0x17] = t[0x1D] = '|';
  t[0x13] = '!';
  t[0x16] = '-';
  t[0x18] = t[0x1E] = '^';
  t[0x19] = t[0x1F] = 'v';
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char>(i);
  // Reads exactly 128 characters by position, so an edit to the string must keep its length and
  // order.
  for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
  return t;
}();

uint8_t cp437_from_unicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  // The upper half's glyphs, sorted by code point for a binary search.
  static const auto reverse = [] {
    std::array<std::pair<char32_t, uint8_t>, 128> r{};
    // Built on the first call from CP437_GLYPHS, which must be initialized by then.
    for (int i = 0; i < 128; ++i) r[i] = {CP437_GLYPHS[128 + i], static_cast<uint8_t>(128 + i)};
    std::sort(r.begin(), r.end());
    return r;
  }();
  // Pairs compare by code point first, and a second member of 0 is below every stored byte (128
  // and up), so the search lands on the entry for c itself if there is one. U+00E9 finds 0x82.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<char32_t, uint8_t>{c, 0});
  return it != reverse.end() && it->first == c ? it->second : 0;
}

// Needs pos < text.size(). Every failure moves pos by one byte only, so decoding resumes at the
// very next byte: E0 80 80 yields INVALID_UTF8 three times.
char32_t decode_utf8(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t extra;
  char32_t c;
  char32_t min;
  // Lead bytes C0 and C1 could only begin overlong forms of ASCII, so they fall through to the
  // invalid case. C3 A9 gives 0x03 here, then (0x03 << 6) | 0x29 = 0xE9.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return INVALID_UTF8;
  }
  // pos + extra is the index of the character's last byte; a character cut off by the end of the
  // text is invalid.
  if (pos + extra >= text.size()) {
    ++pos;
    return INVALID_UTF8;
  }
  for (size_t i = 1; i <= extra; ++i) {
    uint8_t b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return INVALID_UTF8;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, values past Unicode's end and UTF-16 surrogates, none of which the
  // lead byte alone rules out.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return INVALID_UTF8;
  }
  pos += extra + 1;
  return c;
}

// Expects a code point no higher than 0x10FFFF. U+2502 takes the three-byte branch and becomes E2
// 94 82.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437_from_utf8(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t c = decode_utf8(text, pos);
    // A NUL in the text also maps to 0, and so is replaced like a character without a code.
    uint8_t b = c == INVALID_UTF8 ? 0 : cp437_from_unicode(c);
    out += b ? static_cast<char>(b) : replacement;
  }
  return out;
}

std::string utf8_from_cp437(std::string_view text) {
  std::string out;
  // Only a starting size: a glyph can take three bytes, so the string may grow past it.
  out.reserve(text.size());
  for (char c : text) append_utf8(out, CP437_GLYPHS[static_cast<uint8_t>(c)]);
  return out;
}
