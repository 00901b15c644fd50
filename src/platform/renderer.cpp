/*
 * Turns the screen's cells into output: render() appends the escape sequences and glyphs that
 * bring a terminal up to date, and text_lines() makes plain lines. Between calls the renderer
 * keeps a picture of the terminal (cells, cursor, attribute, scroll count), in which -1 stands for
 * unknown. The picture advances as bytes are appended, not as they are sent, so all of them must
 * reach the terminal in order.
 */
#include "renderer.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cp437.h"

namespace {

// Text-mode colours 0-7 in ANSI order.
constexpr int CGA_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool blank(uint8_t ch) { return ch == ' ' || ch == 0; }

}  // namespace

void append_glyph(std::string& out, uint8_t ch, Charset charset) {
  // Every glyph's UTF-8 form, encoded once: a screen of text is mostly this lookup.
  static const auto encoded = [] {
    std::array<std::string, 256> table;
    for (int i = 0; i < 256; ++i) append_utf8(table[i], CP437_GLYPHS[i]);
    return table;
  }();
  if (charset == Charset::utf8)
    out += encoded[ch];
  else
    out += CP437_ASCII[ch];
}

// The leading 0 clears what was set before, so each sequence is complete in itself. For 0x1E,
// foreground 14 is 90 + 3 and background 1 is 40 + 4, giving 0;93;44.
std::string sgr_for(uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = attr >> 4;
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[0;%d;%dm", (fg < 8 ? 30 : 90) + CGA_TO_ANSI[fg & 7],
                (bg < 8 ? 40 : 100) + CGA_TO_ANSI[bg & 7]);
  return text;
}

void TerminalRenderer::move_to(int row, int col, std::string& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, col + 1);
  out += text;
  cursor_row_ = row;
  cursor_col_ = col;
}

void TerminalRenderer::set_attr(uint8_t attr, std::string& out) {
  if (attr_ == attr) return;
  out += sgr_for(attr);
  attr_ = attr;
}

void TerminalRenderer::render(const ScreenState& screen, TerminalSize size, std::string& out) {
  const size_t start = out.size();
  const int rows = std::min<int>(screen.rows, size.rows);
  const int cols = std::min<int>(screen.cols, size.cols);
  // Equal row counts with equal cell totals mean equal widths, so a change of the screen's columns
  // is caught as well.
  bool repaint = !known_ || size.rows != size_.rows || size.cols != size_.cols ||
                 screen.rows != screen_rows_ || shown_.size() != screen.cells.size();

  if (!repaint && screen.scrolled != scrolled_seen_) {
    // Teletype output scrolled the screen: where the screen fills the terminal's height, the
    // terminal scrolls too, so the rows that moved need not be sent again.
    uint64_t lines = std::min<uint64_t>(screen.scrolled - scrolled_seen_, screen.rows);
    if (screen.rows == size.rows) {
      // A line feed scrolls the terminal only from its bottom row. The column it leaves the cursor
      // in depends on output processing, so the position is marked unknown afterwards.
      move_to(rows - 1, 0, out);
      out.append(lines, '\n');
      cursor_row_ = cursor_col_ = -1;
      const size_t width = screen.cols;
      // The picture scrolls along: at 80 columns, 2 lines move cell 160 to cell 0. The last 2 rows
      // are then marked unknown and sent in full, since terminals differ in the colour they give
      // to rows scrolled in.
      std::copy(shown_.begin() + lines * width, shown_.end(), shown_.begin());
      std::copy(row_known_.begin() + lines, row_known_.end(), row_known_.begin());
      std::fill(row_known_.end() - lines, row_known_.end(), 0);
    }
  }
  // Taken over even when no scroll was sent; otherwise a later call would count the same lines
  // again.
  scrolled_seen_ = screen.scrolled;

  if (repaint) {
    shown_.assign(screen.cells.size(), Cell{});
    row_known_.assign(screen.rows, 0);
    size_ = size;
    screen_rows_ = screen.rows;
    attr_ = -1;
    cursor_row_ = cursor_col_ = -1;
    cursor_shown_ = true;
  }

  bool hidden = false;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = screen.at(static_cast<uint16_t>(r), static_cast<uint16_t>(c));
      Cell& old = shown_[size_t(r) * screen.cols + c];
      if (row_known_[r] && old == cell) continue;
      if (!hidden) {
        out += "\x1b[?25l";
        hidden = true;
        cursor_shown_ = false;
      }
      move_to(r, c, out);
      set_attr(cell.attr, out);
      append_glyph(out, cell.ch, charset_);
      old = cell;
      // With autowrap off the cursor stays on the last column.
      if (c + 1 < size.cols) ++cursor_col_;
    }
    // Columns past the terminal's edge were not sent, but a resize that would uncover them forces
    // a repaint.
    row_known_[r] = 1;
  }

  if (repaint) {
    // Nothing of what the terminal showed before stays beside or under the screen.
    out += "\x1b[0m";
    attr_ = -1;
    if (size.cols > screen.cols) {
      for (int r = 0; r < rows; ++r) {
        move_to(r, screen.cols, out);
        out += "\x1b[K";
      }
    }
    if (size.rows > screen.rows) {
      move_to(screen.rows, 0, out);
      out += "\x1b[J";
    }
  }
  known_ = true;

  int row = std::min<int>(screen.cursor_row, size.rows - 1);
  int col = std::min<int>(screen.cursor_col, size.cols - 1);
  // Compared with start because out may already hold the caller's bytes. When neither cells nor
  // cursor changed, nothing is appended.
  if (out.size() != start || row != cursor_row_ || col != cursor_col_ || !cursor_shown_) {
    move_to(row, col, out);
    out += "\x1b[?25h";
    cursor_shown_ = true;
  }
}

std::string text_lines(const ScreenState& screen, Charset charset) {
  // Stays -1 on a blank screen, which gives an empty string. Blank rows above the last row with
  // text still give empty lines.
  int last = -1;
  for (int r = 0; r < screen.rows; ++r)
    for (int c = 0; c < screen.cols; ++c)
      if (!blank(screen.at(static_cast<uint16_t>(r), static_cast<uint16_t>(c)).ch)) last = r;
  std::string out;
  out.reserve(size_t(last + 1) * (screen.cols + 1) * 2);
  for (int r = 0; r <= last; ++r) {
    int end = screen.cols;
    while (end > 0 && blank(screen.at(static_cast<uint16_t>(r), static_cast<uint16_t>(end - 1)).ch))
      --end;
    for (int c = 0; c < end; ++c)
      append_glyph(out, screen.at(static_cast<uint16_t>(r), static_cast<uint16_t>(c)).ch, charset);
    out += '\n';
  }
  return out;
}
