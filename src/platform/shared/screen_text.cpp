#include "screen_text.h"

#include <algorithm>
#include <cstring>

namespace {

bool blank(uint8_t ch) { return ch == ' ' || ch == 0; }

}  // namespace

const GlyphTable& glyph_table(Charset charset) {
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
  for (int r = 0; r <= last; ++r) {
    const Cell* row = row_of(r);
    int end = screen.cols;
    while (end > 0 && blank(row[end - 1].ch)) --end;
    for (int c = 0; c < end; ++c) {
      make_room();
      const Glyph& glyph = table[row[c].ch];
      std::memcpy(p, glyph.bytes, sizeof glyph.bytes);
      p += glyph.length;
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
      ++column_;
    }
  }
}

void TextStream::show(const ScreenState& screen, std::string& out) {
  if (screen.draw_count == shown_draws_) return;
  if (column_ != 0) out += line_end_;
  if (line_end_ == "\n") {
    append_text_lines(screen, glyphs_, out);
  } else {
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
