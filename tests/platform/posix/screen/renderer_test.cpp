// The terminal renderer's bytes, fed to a real terminal emulator (libvterm), leave the screen's
// characters and colours on it and the cursor where the program put it.
#include "renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <string>
#include <vector>

#include "cp437.h"
#include "screen_legend.h"

namespace {

class Emulator {
 public:
  Emulator(int rows, int cols) : vt_(vterm_new(rows, cols), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.sb_pushline = push_line;
      return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, &scrollback_);
    vterm_screen_reset(screen_, 1);
  }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  char32_t glyph(int row, int col) const {
    uint32_t ch = cell(row, col).chars[0];
    return ch == 0 ? U' ' : ch;
  }
  // A row's characters, trailing blanks dropped.
  std::string text(int row, int cols) const {
    std::string line;
    for (int c = 0; c < cols; ++c) append_utf8(line, glyph(row, c));
    return line.erase(line.find_last_not_of(' ') + 1);
  }
  // The lines scrolled off the top, oldest first, trailing blanks dropped.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return pos;
  }

 private:
  static int push_line(int cols, const VTermScreenCell* cells, void* user) {
    std::string line;
    for (int c = 0; c < cols; ++c) append_utf8(line, cells[c].chars[0] ? cells[c].chars[0] : U' ');
    static_cast<std::vector<std::string>*>(user)->push_back(
        line.erase(line.find_last_not_of(' ') + 1));
    return 1;
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_;
  std::vector<std::string> scrollback_;
};

ScreenState make_screen(uint16_t rows = 25, uint16_t cols = 80) {
  ScreenState s;
  s.rows = rows;
  s.cols = cols;
  s.cells.assign(size_t{rows} * cols, Cell{' ', 0x07});
  return s;
}

void put(ScreenState& s, uint16_t row, uint16_t col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    s.cells[size_t{row} * s.cols + col + i] = Cell{static_cast<uint8_t>(text[i]), attr};
}

// Everything of the terminal (term_rows by term_cols) right of and below the first rows by cols
// cells is blank: nothing of what was there before shows beside or under the screen.
void expect_blank_outside(const Emulator& emu, int rows, int cols, int term_rows, int term_cols) {
  for (int r = 0; r < term_rows; ++r)
    for (int c = r < rows ? cols : 0; c < term_cols; ++c)
      ASSERT_EQ(emu.glyph(r, c), U' ') << r << "," << c;
}

void expect_shows(const Emulator& emu, const ScreenState& s, int rows, int cols) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& want = s.at(static_cast<uint16_t>(r), static_cast<uint16_t>(c));
      VTermScreenCell got = emu.cell(r, c);
      char32_t glyph = CP437_GLYPHS[want.ch];
      ASSERT_EQ(emu.glyph(r, c), glyph) << r << "," << c;
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.fg)) << r << "," << c;
      ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.bg)) << r << "," << c;
      ASSERT_EQ(got.fg.indexed.idx, ansi_index(want.attr & 0x0F)) << r << "," << c;
      ASSERT_EQ(got.bg.indexed.idx, ansi_index(want.attr >> 4)) << r << "," << c;
    }
  }
}

// No byte of a control character reaches the terminal but the escape that starts a sequence
// and the line feeds that scroll.
void expect_no_controls(const std::string& bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    char32_t c = decode_utf8(bytes, pos);
    ASSERT_NE(c, INVALID_UTF8);
    ASSERT_FALSE(c < 0x20 && c != 0x1b && c != '\n') << "control " << int(c);
    ASSERT_FALSE(c >= 0x7f && c <= 0x9f) << "control " << int(c);
  }
}

TEST(TerminalRenderer, LeavesTheScreenOnTheEmulator) {
  ScreenState s = make_screen();
  put(s, 0, 0, "C:\\OS2\\*.*", 0x1D);
  put(s, 0, 65, " 3-07-89  1:07p", 0x1E);
  put(s, 1, 39, "\xb3\xb3", 0x04);
  put(s, 2, 0, "\x01\x7f\xe0\xff\x00", 0x4F);
  put(s, 24, 79, "X", 0xCE);
  s.cursor_row = 17;
  s.cursor_col = 3;
  TerminalRenderer renderer(Charset::utf8);
  std::string out = "\x1b[?7l";
  renderer.render(s, TerminalSize{25, 80}, out);
  Emulator emu(25, 80);
  emu.feed(out);
  expect_shows(emu, s, 25, 80);
  EXPECT_EQ(emu.cursor().row, 17);
  EXPECT_EQ(emu.cursor().col, 3);
  expect_no_controls(out);
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[?47h"), std::string::npos);
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  ScreenState s = make_screen();
  put(s, 3, 10, "hello", 0x0B);
  TerminalRenderer renderer(Charset::utf8);
  std::string first = "\x1b[?7l";
  renderer.render(s, TerminalSize{25, 80}, first);
  std::string unchanged;
  renderer.render(s, TerminalSize{25, 80}, unchanged);
  EXPECT_EQ(unchanged, "");  // an unchanged frame writes nothing

  put(s, 3, 11, "E", 0x0B);
  s.cursor_row = 3;
  s.cursor_col = 12;
  std::string change;
  renderer.render(s, TerminalSize{25, 80}, change);
  EXPECT_LT(change.size(), 40u);
  Emulator emu(25, 80);
  emu.feed(first + change);
  expect_shows(emu, s, 25, 80);
  EXPECT_EQ(emu.cursor().col, 12);
}

TEST(TerminalRenderer, ClipsToASmallerTerminalAndErasesOutsideALargerOne) {
  ScreenState s = make_screen();
  for (uint16_t r = 0; r < 25; ++r) put(s, r, 0, std::string(80, 'a' + r % 26), 0x1E);
  TerminalRenderer narrow(Charset::utf8);
  std::string out = "\x1b[?7l";
  narrow.render(s, TerminalSize{10, 40}, out);
  Emulator small(10, 40);
  small.feed(out);
  expect_shows(small, s, 10, 40);

  Emulator large(30, 100);
  large.feed(std::string(3000, '#'));  // what was on the terminal before
  TerminalRenderer wide(Charset::utf8);
  std::string frame = "\x1b[?7l";
  wide.render(s, TerminalSize{30, 100}, frame);
  large.feed(frame);
  expect_shows(large, s, 25, 80);
  expect_blank_outside(large, 25, 80, 30, 100);
}

TEST(TerminalRenderer, ScrollsTheTerminalWithTheScreen) {
  ScreenState s = make_screen();
  for (uint16_t r = 0; r < 25; ++r) put(s, r, 0, "row " + std::to_string(r), 0x07);
  TerminalRenderer renderer(Charset::utf8);
  std::string out = "\x1b[?7l";
  renderer.render(s, TerminalSize{25, 80}, out);
  // Teletype output at the bottom scrolled the screen up by one row.
  std::copy(s.cells.begin() + 80, s.cells.end(), s.cells.begin());
  std::fill(s.cells.end() - 80, s.cells.end(), Cell{' ', 0x07});
  put(s, 24, 0, "Aborted", 0x07);
  s.scrolled = 1;
  std::string scroll;
  renderer.render(s, TerminalSize{25, 80}, scroll);
  EXPECT_LT(scroll.size(), 200u);
  Emulator emu(25, 80);
  emu.feed(out + scroll);
  expect_shows(emu, s, 25, 80);
}

TEST(TerminalRenderer, FirstFrameKeepsWhatTheTerminalShowedInItsScrollback) {
  Emulator emu(6, 10);
  for (int i = 1; i <= 8; ++i) emu.feed(std::to_string(i) + "\r\n");  // seq 1 8, then a prompt
  emu.feed("$ corvane");
  ScreenState s = make_screen(6, 10);
  put(s, 0, 0, "header", 0x1D);
  TerminalRenderer renderer(Charset::utf8);
  std::string out;
  renderer.render(s, TerminalSize{6, 10}, out);
  emu.feed(out);
  expect_shows(emu, s, 6, 10);
  const std::vector<std::string> kept = {"1", "2", "3", "4", "5", "6", "7", "8", "$ corvane"};
  ASSERT_GE(emu.scrollback().size(), kept.size());
  EXPECT_EQ(std::vector<std::string>(emu.scrollback().begin(), emu.scrollback().begin() + 9), kept);

  // Later frames, a repaint after a resize among them, leave the scrollback alone.
  size_t lines = emu.scrollback().size();
  put(s, 1, 0, "more", 0x07);
  std::string next;
  renderer.render(s, TerminalSize{6, 10}, next);
  renderer.invalidate();
  renderer.render(s, TerminalSize{6, 10}, next);
  emu.feed(next);
  expect_shows(emu, s, 6, 10);
  EXPECT_EQ(emu.scrollback().size(), lines);
}

// A screen shorter than the terminal (at most 255 rows on a taller one) scrolls its own rows:
// the rows below it stay erased.
TEST(TerminalRenderer, ScrollsOnlyTheScreensRowsOnATallerTerminal) {
  ScreenState s = make_screen(4, 10);
  for (uint16_t r = 0; r < 4; ++r) put(s, r, 0, std::string(10, 'a' + r), 0x1E);
  Emulator emu(7, 10);
  emu.feed(std::string(70, '#'));
  TerminalRenderer renderer(Charset::utf8);
  std::string out;
  renderer.render(s, TerminalSize{7, 10}, out);
  emu.feed(out);
  // Teletype output at the bottom scrolled the screen up by two rows.
  std::copy(s.cells.begin() + 20, s.cells.end(), s.cells.begin());
  std::fill(s.cells.end() - 20, s.cells.end(), Cell{' ', 0x07});
  put(s, 3, 0, "Aborted", 0x07);
  s.scrolled = 2;
  s.cursor_row = 3;
  s.cursor_col = 7;
  std::string scroll;
  renderer.render(s, TerminalSize{7, 10}, scroll);
  emu.feed(scroll);
  expect_shows(emu, s, 4, 10);
  for (int r = 4; r < 7; ++r) EXPECT_EQ(emu.text(r, 10), "") << r;
  EXPECT_EQ(emu.cursor().row, 3);
  EXPECT_EQ(emu.cursor().col, 7);
  EXPECT_EQ(scroll.find("cccccccccc"),
            std::string::npos);  // the rows that moved were not sent again
}

// Shown on a terminal smaller than the screen: the part with the cursor, so a prompt stays in
// view; the part follows the cursor, and a terminal that grows again is erased beyond the screen.
TEST(TerminalRenderer, ASmallerTerminalShowsThePartThatHoldsTheCursor) {
  ScreenState s = make_screen(8, 10);
  for (uint16_t r = 0; r < 8; ++r) put(s, r, 0, std::string(10, 'a' + r), 0x07);
  put(s, 7, 0, "Press any ", 0x07);
  s.cursor_row = 7;
  s.cursor_col = 8;
  TerminalRenderer renderer(Charset::utf8);
  Emulator small(3, 6);
  std::string out;
  renderer.render(s, TerminalSize{3, 6}, out);
  small.feed(out);
  EXPECT_EQ(small.text(0, 6), "ffffff");
  EXPECT_EQ(small.text(1, 6), "gggggg");
  EXPECT_EQ(small.text(2, 6), "ss any");
  EXPECT_EQ(small.cursor().row, 2);
  EXPECT_EQ(small.cursor().col, 5);

  s.cursor_row = 0;
  s.cursor_col = 0;
  std::string up;
  renderer.render(s, TerminalSize{3, 6}, up);
  small.feed(up);
  EXPECT_EQ(small.text(0, 6), "aaaaaa");
  EXPECT_EQ(small.text(2, 6), "cccccc");

  Emulator grown(10, 12);
  grown.feed(std::string(120, '#'));  // what a terminal that grew may bring back into view
  std::string repaint;
  renderer.render(s, TerminalSize{10, 12}, repaint);
  grown.feed(repaint);
  expect_shows(grown, s, 8, 10);
  expect_blank_outside(grown, 8, 10, 10, 12);
}

// Without colour (NO_COLOR): every cell in the terminal's default colours, reverse video
// where the background is not black, bold where the foreground is bright, black on black blank.
TEST(TerminalRenderer, WithoutColourKeepsReverseAndBoldOnly) {
  ScreenState s = make_screen(2, 4);
  put(s, 0, 0, "AB", 0x1D);  // the header bar
  put(s, 0, 2, "cd", 0x0F);  // a directory's name
  put(s, 1, 0, "e", 0x02);
  put(s, 1, 1, "f", 0x00);  // black on black
  put(s, 1, 2, "g", 0x4E);  // the summary line
  put(s, 1, 3, "h", 0x0B);
  TerminalRenderer renderer(Charset::utf8, Colours::none);
  std::string out;
  renderer.render(s, TerminalSize{2, 4}, out);
  EXPECT_EQ(out,
            "\x1b[2;1H\n\n\x1b[?25l"
            "\x1b[1;1H\x1b[0;1;7mAB\x1b[0;1mcd"
            "\x1b[2;1H\x1b[0me \x1b[0;1;7mg\x1b[0;1mh"
            "\x1b[0m\x1b[1;1H\x1b[?25h");

  Emulator emu(2, 4);
  emu.feed(out);
  EXPECT_EQ(emu.text(0, 4), "ABcd");
  EXPECT_EQ(emu.text(1, 4), "e gh");
  const char* reverse[] = {"RR..", "..R."};
  const char* bold[] = {"BBBB", "..BB"};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 4; ++c) {
      VTermScreenCell cell = emu.cell(r, c);
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) << r << "," << c;
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << r << "," << c;
      EXPECT_EQ(cell.attrs.reverse != 0, reverse[r][c] == 'R') << r << "," << c;
      EXPECT_EQ(cell.attrs.bold != 0, bold[r][c] == 'B') << r << "," << c;
    }
  }
}

TEST(TerminalRenderer, AsciiWithoutUtf8) {
  ScreenState s = make_screen(4, 80);
  put(s, 0, 0, "\xb3\x82\x01", 0x07);
  TerminalRenderer renderer(Charset::ascii);
  std::string out;
  renderer.render(s, TerminalSize{4, 80}, out);
  EXPECT_NE(out.find("|e?"), std::string::npos);
  for (unsigned char c : out) EXPECT_LT(c, 0x80);
}

TEST(TextLines, DropsTrailingBlanksAndEmptyRows) {
  ScreenState s = make_screen(6, 80);
  put(s, 0, 0, "header", 0x1D);
  put(s, 2, 4, "x \xb3", 0x07);
  put(s, 5, 0, "   ", 0x4E);
  EXPECT_EQ(text_lines(s, Charset::utf8), "header\n\n    x \u2502\n");
  EXPECT_EQ(text_lines(s, Charset::ascii), "header\n\n    x |\n");
}

// Every code at every place in a row, in both character sets, and rows wider than any listing
// whose glyphs take several bytes each: as the glyphs written one by one give them.
TEST(TextLines, EveryCodeAsItsGlyph) {
  ScreenState s = make_screen(9, 300);
  for (uint16_t r = 0; r < 8; ++r)
    for (uint16_t c = 0; c < 300; ++c)
      s.cells[size_t{r} * 300 + c].ch =
          static_cast<uint8_t>(r < 4 ? (r * 300 + c) % 256 : (c % 7 ? 'a' + c % 26 : c));
  for (Charset charset : {Charset::utf8, Charset::ascii}) {
    std::string expected;
    for (uint16_t r = 0; r < 8; ++r) {
      int end = 300;
      while (end > 0 && (s.at(r, end - 1).ch == ' ' || s.at(r, end - 1).ch == 0)) --end;
      for (int c = 0; c < end; ++c)
        append_glyph(expected, s.at(r, static_cast<uint16_t>(c)).ch, charset);
      expected += '\n';
    }
    EXPECT_EQ(text_lines(s, charset), expected);
  }
}

}  // namespace
