#include "screen_text.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

bool blank(uint8_t ch) { return ch == ' ' || ch == 0; }

// Whether a table writes every printable ASCII character (0x20-0x7E) as itself, as the tables
// of both character sets do.
bool ascii_as_itself(const GlyphTable& table) {
  for (int c = 0x20; c < 0x7F; ++c)
    if (table[c].length != 1 || static_cast<uint8_t>(table[c].bytes[0]) != c) return false;
  return true;
}

// The characters of four cells as four bytes of text, where each is printable ASCII: tested and
// packed four at a time, since nearly every character of a listing is. Cells as a little-endian
// host lays them out (character, then attribute).
bool four_ascii(const Cell* cells, uint32_t& text) {
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0);
  uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  uint64_t chars = word & 0x00FF00FF00FF00FF;
  // In each 16-bit lane: c + 0x60 has bit 7 set from c = 0x20 to 0x9F, and c + 1 has bits 7
  // and 8 clear up to c = 0x7E.
  if ((((chars + 0x0060006000600060) & 0x0080008000800080) != 0x0080008000800080) ||
      ((chars + 0x0001000100010001) & 0x0180018001800180) != 0)
    return false;
  uint64_t packed = chars | chars >> 8;
  text = static_cast<uint32_t>((packed & 0xFFFF) | (packed >> 16 & 0xFFFF0000));
  return true;
}

}  // namespace

const GlyphTable& glyph_table(Charset charset) {
  // Built once and kept for the life of the program, so callers may hold the returned reference.
  // Index 0 is UTF-8 and 1 is ASCII, as the return below selects.
  static const auto tables = [] {
    std::array<GlyphTable, 2> t{};
    for (int i = 0; i < 256; ++i) {
      std::string utf8;
      append_utf8(utf8, CP437_GLYPHS[i]);
      t[0][i].length = static_cast<uint8_t>(utf8.size());
      std::copy(utf8.begin(), utf8.end(), t[0][i].bytes);
      t[1][i] = Glyph{{CP437_ASCII[i]}, 1};
    }
    return t;
  }();
  return tables[charset == Charset::utf8 ? 0 : 1];
}

void append_glyph(std::string& out, uint8_t ch, Charset charset) {
  const Glyph& glyph = glyph_table(charset)[ch];
  out.append(glyph.bytes, glyph.length);
}

std::string text_lines(const ScreenState& screen, Charset charset) {
  return text_lines(screen, glyph_table(charset));
}

std::string text_lines(const ScreenState& screen, const GlyphTable& table) {
  std::string out;
  append_text_lines(screen, table, out);
  return out;
}

void append_text_lines(const ScreenState& screen, const GlyphTable& table, std::string& out) {
  auto row_of = [&](int r) { return &screen.cells[size_t(r) * screen.cols]; };
  int last = screen.rows - 1;
  while (last >= 0 && std::all_of(row_of(last), row_of(last) + screen.cols,
                                  [](const Cell& c) { return blank(c.ch); }))
    --last;
  // Through a buffer, appended whenever it may not hold another glyph at its longest and the
  // bytes each one's copy writes: growing the text by a page's longest possible size would fill
  // that with zeros first, several times the bytes a page takes.
  constexpr size_t LONGEST = sizeof(Glyph::bytes);
  char buffer[1024];
  char* const full = buffer + sizeof buffer - LONGEST;
  char* p = buffer;
  auto make_room = [&] {
    if (p < full) return;
    out.append(buffer, static_cast<size_t>(p - buffer));
    p = buffer;
  };
  const bool ascii = std::endian::native == std::endian::little && ascii_as_itself(table);
  for (int r = 0; r <= last; ++r) {
    const Cell* row = row_of(r);
    int end = screen.cols;
    while (end > 0 && blank(row[end - 1].ch)) --end;
    for (int c = 0; c < end;) {
      make_room();
      uint32_t four;
      if (ascii && c + 4 <= end && four_ascii(row + c, four)) {
        std::memcpy(p, &four, sizeof four);
        p += sizeof four;
        c += 4;
      } else {
        const Glyph& glyph = table[row[c].ch];
        std::memcpy(p, glyph.bytes, sizeof glyph.bytes);
        p += glyph.length;
        ++c;
      }
    }
    make_room();
    *p++ = '\n';
  }
  out.append(buffer, static_cast<size_t>(p - buffer));
}

void TextStream::teletype(std::string_view text, std::string& out) {
  for (char c : text) {
    if (c == '\n' || (c == '\r' && column_ != 0)) {
      out += line_end_;
      column_ = 0;
    } else if (c != '\r') {
      const Glyph& glyph = glyphs_[static_cast<uint8_t>(c)];
      out.append(glyph.bytes, glyph.length);
      // Carried over between calls, so that show knows whether a line is still open.
      ++column_;
    }
  }
}

void TextStream::show(const ScreenState& screen, std::string& out) {
  // An unchanged draw count means this drawing was already written, so nothing is repeated.
  if (screen.draw_count == shown_draws_) return;
  if (column_ != 0) out += line_end_;
  if (line_end_ == "\n") {
    append_text_lines(screen, glyphs_, out);
  } else {
    // No glyph from glyph_table contains a newline byte (code 0x0A shows as U+25D9 or '?'), so
    // each one found here ends a row.
    for (char c : text_lines(screen, glyphs_)) {
      if (c == '\n')
        out += line_end_;
      else
        out += c;
    }
  }
  shown_draws_ = screen.draw_count;
  column_ = 0;
}
