/*
 * Turns CP437 text into the bytes that a pipe or file is written in. The first call picks the code
 * page and builds a 256-entry table for it. After that each input byte is one lookup, and the
 * output can be longer than the input.
 */
#include "code_page.h"

#include "cp437.h"

namespace {

constexpr UINT CP_OEM_US = 437;

bool is_control(uint8_t code) { return code < 0x20 || code == 0x7F; }

Glyph single(char c) { return Glyph{{c}, 1}; }

}  // namespace

UINT text_code_page(UINT console_output_code_page, UINT oem_code_page) {
  return console_output_code_page != 0 ? console_output_code_page : oem_code_page;
}

GlyphTable glyphs_for_code_page(UINT code_page) {
  GlyphTable table{};
  for (int i = 0; i < 256; ++i) {
    const uint8_t code = static_cast<uint8_t>(i);
    const char ascii = CP437_ASCII[code];
    if (is_control(code)) {
      table[code] = single(ascii);
    } else if (code_page == CP_OEM_US) {
      table[code] = single(static_cast<char>(code));
    } else if (code_page == CP_UTF8) {
      std::string utf8;
      append_utf8(utf8, CP437_GLYPHS[code]);
      table[code].length = static_cast<uint8_t>(utf8.size());
      utf8.copy(table[code].bytes, utf8.size());
    } else {
      const wchar_t glyph = static_cast<wchar_t>(CP437_GLYPHS[code]);
      char bytes[8];
      BOOL defaulted = FALSE;
      // A failed call returns 0, and a character the page lacks sets defaulted; both fall back to
      // ASCII. UTF-8 needs its own branch above because the call rejects a defaulted argument for
      // it.
      int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, &glyph, 1, bytes,
                                       sizeof bytes, nullptr, &defaulted);
      table[code] = length == 1 && !defaulted ? single(bytes[0]) : single(ascii);
    }
  }
  return table;
}

const GlyphTable& text_glyphs() {
  // Built once per process, so a later change of the console's code page is not followed.
  static const GlyphTable table =
      glyphs_for_code_page(text_code_page(GetConsoleOutputCP(), GetOEMCP()));
  return table;
}

std::string in_text_code_page(std::string_view text) {
  const GlyphTable& table = text_glyphs();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const Glyph& glyph = table[static_cast<uint8_t>(c)];
    out.append(glyph.bytes, glyph.length);
  }
  return out;
}
