// The cell screen as text: each CP437 character as the host's character set writes it, and the
// screen's rows as lines of text. No I/O of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
