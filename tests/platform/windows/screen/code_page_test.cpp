// Text mode's code page and the glyphs written in it.
#include "code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowsTextMode, TheCodePageThatWillShowTheText) {
  // With a console the console shows it (a pager passes it on); without one, the OEM code page.
  EXPECT_EQ(text_code_page(437, 850), 437u);
  EXPECT_EQ(text_code_page(CP_UTF8, 437), UINT{CP_UTF8});
  EXPECT_EQ(text_code_page(0, 866), 866u);
}

std::string glyph(const GlyphTable& table, uint8_t code) {
  return std::string(table[code].bytes, table[code].length);
}

TEST(WindowsTextMode, EachCharacterInTheCodePageOrItsNearestAscii) {
  struct Case {
    UINT code_page;
    std::string divider, e_acute, sigma;  // CP437 0xB3, 0x82, 0xE4
  };
  const Case cases[] = {
      {437, "\xb3", "\x82", "\xe4"},
      {CP_UTF8, "\xe2\x94\x82", "\xc3\xa9", "\xce\xa3"},
      {850, "\xb3", "\x82", "S"},
      {866, "\xb3", "e", "S"},
      {1252, "|", "\xe9", "S"},  // not the best fit: a look-alike is no character of the code page
      {1253, "|", "e", "\xd3"},
      {932, "|", "e", "S"},  // the two-byte forms would take two columns
  };
  for (const Case& c : cases) {
    GlyphTable table = glyphs_for_code_page(c.code_page);
    EXPECT_EQ(glyph(table, 0xB3), c.divider) << c.code_page;
    EXPECT_EQ(glyph(table, 0x82), c.e_acute) << c.code_page;
    EXPECT_EQ(glyph(table, 0xE4), c.sigma) << c.code_page;
    for (int code = 0; code < 256; ++code) {
      std::string text = glyph(table, static_cast<uint8_t>(code));
      if (code >= 0x20 && code < 0x7F) {
        EXPECT_EQ(text, std::string(1, char(code))) << code;
      }
      // No control character is written, and every cell is one column of text.
      if (c.code_page != CP_UTF8) {
        EXPECT_EQ(text.size(), 1u) << c.code_page << " " << code;
      }
      for (char byte : text) EXPECT_FALSE(byte >= 0 && byte < 0x20) << c.code_page << " " << code;
    }
  }
}

}  // namespace
