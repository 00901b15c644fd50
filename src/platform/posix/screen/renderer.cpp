#include "renderer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "cp437.h"

namespace {

// Text-mode colours 0-7 in ANSI order.
constexpr int CGA_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The SGR sequence that selects an attribute's colours.
std::string sgr_for(uint8_t attr) {
  int fg = attr & 0x0F;
  int bg = attr >> 4;
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[0;%d;%dm", (fg < 8 ? 30 : 90) + CGA_TO_ANSI[fg & 7],
                (bg < 8 ? 40 : 100) + CGA_TO_ANSI[bg & 7]);
  return text;
}

constexpr uint8_t REVERSE = 0x70;  // what a monochrome attribute keeps: reverse video and bold
constexpr uint8_t BOLD = 0x08;

uint8_t monochrome(uint8_t attr) {
  return static_cast<uint8_t>(((attr >> 4) != 0 ? REVERSE : 0) | (attr & BOLD));
}

// The SGR sequence that selects what an attribute keeps without colour.
std::string monochrome_sgr_for(uint8_t attr) {
  uint8_t style = monochrome(attr);
  std::string out = "\x1b[0";
  if (style & BOLD) out += ";1";
  if (style & REVERSE) out += ";7";
  return out + "m";
}

}  // namespace

void TerminalRenderer::move_to(int row, int col, std::string& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, col + 1);
  out += text;
  cursor_row_ = row;
  cursor_col_ = col;
}

void TerminalRenderer::set_attr(uint8_t attr, std::string& out) {
  int shown = colours_ == Colours::full ? attr : monochrome(attr);
  if (attr_ == shown) return;
  out += colours_ == Colours::full ? sgr_for(attr) : monochrome_sgr_for(attr);
  attr_ = shown;
}

void TerminalRenderer::reset_attr(std::string& out) {
  out += "\x1b[0m";
  attr_ = -1;
}

void TerminalRenderer::render(const ScreenState& screen, TerminalSize size, std::string& out) {
  const size_t start = out.size();
  const int rows = std::min<int>(screen.rows, size.rows);
  const int cols = std::min<int>(screen.cols, size.cols);
  // A terminal smaller than the screen shows the part that holds the cursor.
  const int top = std::clamp(screen.cursor_row + 1 - size.rows, 0, screen.rows - rows);
  const int left = std::clamp(screen.cursor_col + 1 - size.cols, 0, screen.cols - cols);
  bool repaint = !known_ || size.rows != size_.rows || size.cols != size_.cols ||
                 screen.rows != screen_rows_ || shown_.size() != screen.cells.size() ||
                 top != top_ || left != left_;

  if (!ever_painted_) {
    // What the terminal showed goes up into its scrollback instead of being painted over.
    move_to(size.rows - 1, 0, out);
    out.append(size.rows, '\n');
    cursor_row_ = cursor_col_ = -1;
    ever_painted_ = true;
  }

  if (!repaint && screen.scrolled != scrolled_seen_ && screen.rows <= size.rows) {
    // Teletype output scrolled the screen, and all of its rows are shown: the terminal scrolls
    // them too (within a scroll region when the terminal is taller), so the rows that moved
    // need not be sent again. The rows scrolled in take no colour before they are drawn.
    uint64_t lines = std::min<uint64_t>(screen.scrolled - scrolled_seen_, screen.rows);
    reset_attr(out);
    bool region = screen.rows < size.rows;
    if (region) {
      out += "\x1b[1;" + std::to_string(screen.rows) + "r";
      cursor_row_ = cursor_col_ = -1;
    }
    move_to(rows - 1, 0, out);
    out.append(lines, '\n');
    if (region) out += "\x1b[r";
    cursor_row_ = cursor_col_ = -1;
    const size_t width = screen.cols;
    std::copy(shown_.begin() + lines * width, shown_.end(), shown_.begin());
    std::copy(row_known_.begin() + lines, row_known_.end(), row_known_.begin());
    std::fill(row_known_.end() - lines, row_known_.end(), 0);
  }
  scrolled_seen_ = screen.scrolled;

  if (repaint) {
    shown_.assign(screen.cells.size(), Cell{});
    row_known_.assign(screen.rows, 0);
    size_ = size;
    screen_rows_ = screen.rows;
    top_ = top;
    left_ = left;
    attr_ = -1;
    cursor_row_ = cursor_col_ = -1;
    cursor_shown_ = true;
  }

  bool hidden = false;
  for (int r = top; r < top + rows; ++r) {
    for (int c = left; c < left + cols; ++c) {
      const Cell& cell = screen.at(static_cast<uint16_t>(r), static_cast<uint16_t>(c));
      Cell& old = shown_[size_t(r) * screen.cols + c];
      if (row_known_[r] && old == cell) continue;
      if (!hidden) {
        out += "\x1b[?25l";
        hidden = true;
        cursor_shown_ = false;
      }
      move_to(r - top, c - left, out);
      set_attr(cell.attr, out);
      bool invisible = colours_ == Colours::none && (cell.attr >> 4) == (cell.attr & 0x0F);
      append_glyph(out, invisible ? ' ' : cell.ch, charset_);
      old = cell;
      // With autowrap off the cursor stays on the last column.
      if (c - left + 1 < size.cols) ++cursor_col_;
    }
    row_known_[r] = 1;
  }

  if (repaint) {
    // Nothing of what the terminal showed before stays beside or under the screen.
    reset_attr(out);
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

  int row = screen.cursor_row - top;
  int col = screen.cursor_col - left;
  if (out.size() != start || row != cursor_row_ || col != cursor_col_ || !cursor_shown_) {
    move_to(row, col, out);
    out += "\x1b[?25h";
    cursor_shown_ = true;
  }
}
