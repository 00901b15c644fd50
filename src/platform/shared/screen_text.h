// The cell screen as text: each CP437 character as the host's character set writes it, and the
// screen's rows as lines of text. No I/O of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "backends.h"
#include "cp437.h"

// The bytes one CP437 code is written as in a character set, at most 4.
struct Glyph {
  char bytes[4];
  uint8_t length;
};
using GlyphTable = std::array<Glyph, 256>;

// Every CP437 character as a character set writes it: its glyph in UTF-8, or its nearest
// ASCII. Encoded once: a screen of text is mostly this lookup.
const GlyphTable& glyph_table(Charset charset);

// Appends the text form of one CP437 character.
void append_glyph(std::string& out, uint8_t ch, Charset charset);

// The screen's rows as lines of text, up to the last row that is not blank, each without its
// trailing blanks and ending in a line feed.
std::string text_lines(const ScreenState& screen, Charset charset);
// The same, each character as a table of the host's gives it.
std::string text_lines(const ScreenState& screen, const GlyphTable& table);
// The same, appended to out.
void append_text_lines(const ScreenState& screen, const GlyphTable& table, std::string& out);

// The screen as a stream of text lines, the same for every host's text display: teletype text
// as it comes, a carriage return not at the start of a line taken as a line end (a stream has
// no way back to the start of a line), and the screen's drawn rows (text_lines) each time they
// are shown with anything drawn since they last were, on a line of their own. Characters as the
// glyph table writes them, lines ended by line_end.
class TextStream {
 public:
  TextStream(const GlyphTable& glyphs, std::string_view line_end)
      : glyphs_(glyphs), line_end_(line_end) {}

  // Appends teletype text to out.
  void teletype(std::string_view text, std::string& out);
  // Appends the screen's drawn rows to out where anything was drawn since they last were.
  void show(const ScreenState& screen, std::string& out);
  // Whether what was appended ends a line.
  bool at_line_start() const { return column_ == 0; }

 private:
  const GlyphTable& glyphs_;
  std::string line_end_;
  int column_ = 0;            // the column the text has reached
  uint64_t shown_draws_ = 0;  // the screen's draw count when its rows were last appended
};
