/*
 * Drives the Vio screen calls and read_key against a FakePlatform, then checks the results through
 * the fake's text rows, the cells of screen_state() and the record of when the display was shown.
 * Each test builds its own fake first, because the calls are free functions that work on shared
 * screen state.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "services.h"

namespace {

TEST(Video, ModeQueryAndSet) {
  FakePlatform fake;
  fake.display.cols = 40;
  fake.display.rows = 43;
  fake.install();
  VIOMODEINFO mode;
  ASSERT_EQ(VioGetMode(&mode), NO_ERROR);
  EXPECT_EQ(mode.col, 40);
  EXPECT_EQ(mode.row, 43);
  mode.col = 80;
  ASSERT_EQ(VioSetMode(&mode), NO_ERROR);
  VIOMODEINFO after;
  VioGetMode(&after);
  EXPECT_EQ(after.col, 80);
  EXPECT_EQ(after.row, 43);
  VIOMODEINFO bad;
  // The caller states the structure's size in cb; a size that does not fit is refused, while the
  // untouched default was accepted above.
  bad.cb = 12;
  EXPECT_EQ(VioGetMode(&bad), ERROR_INVALID_PARAMETER);
}

TEST(Video, StringsWrapToTheNextRowAndStopAtTheEnd) {
  FakePlatform fake;
  // Columns 77 to 79 take "abc", and the rest goes on at column 0 of row 1.
  VioWrtCharStr("abcdef", 0, 77);
  EXPECT_EQ(fake.text()[0].substr(77), "abc");
  EXPECT_EQ(fake.text()[1], "def");
  VioWrtCharStr("xyz", 24, 78);  // the last cell of the screen takes the "y"; "z" is dropped
  EXPECT_EQ(fake.text()[24].substr(78), "xy");
  EXPECT_EQ(VioWrtCharStr("x", 25, 0), ERROR_INVALID_PARAMETER);
}

TEST(Video, AttributesAndCellsAreSeparate) {
  FakePlatform fake;
  VioWrtCharStr("hello", 3, 10);
  // Three cells from column 11 end at column 13, so columns 10 and 14 keep 0x07 and the letters
  // stay as written.
  VioWrtNAttr(0x1E, 3, 3, 11);
  const ScreenState& s = screen_state();
  EXPECT_EQ(s.at(3, 10).attr, 0x07);
  EXPECT_EQ(s.at(3, 11).attr, 0x1E);
  EXPECT_EQ(s.at(3, 11).ch, 'e');
  EXPECT_EQ(s.at(3, 14).attr, 0x07);
  VioWrtNCell(Cell{0xB3, 0x04}, 2, 5, 39);
  EXPECT_EQ(s.at(5, 40), (Cell{0xB3, 0x04}));
  EXPECT_EQ(s.at(5, 41), (Cell{' ', 0x07}));
}

TEST(Video, ScrollDownByAllLinesClearsTheRectangle) {
  FakePlatform fake;
  for (uint16_t r = 0; r < 25; ++r) VioWrtCharStr("row", r, 0);
  // The count far exceeds the 15 rows of the rectangle, so nothing survives and every row is
  // filled with the given cell.
  VioScrollDn(10, 0, 24, 79, 0xFFFF, Cell{' ', 0x00});
  EXPECT_EQ(fake.text()[9], "row");
  EXPECT_EQ(fake.text()[10], "");
  EXPECT_EQ(screen_state().at(24, 79).attr, 0x00);
  EXPECT_EQ(fake.display.shows, std::vector<ShowReason>{});  // not the whole screen
  VioScrollDn(0, 0, 24, 79, 0xFFFF, Cell{' ', 0x00});
  EXPECT_EQ(fake.display.shows, std::vector<ShowReason>{ShowReason::before_clear});
  // By one line: the rows move down.
  VioWrtCharStr("top", 0, 0);
  VioScrollDn(0, 0, 24, 79, 1, Cell{'-', 0x07});
  EXPECT_EQ(fake.text()[0], std::string(80, '-'));
  EXPECT_EQ(fake.text()[1], "top");
}

TEST(Video, TeletypeMovesTheCursorAndScrollsAtTheBottom) {
  FakePlatform fake;
  // Colours the whole bottom row, so that the scroll can be followed by attribute as well as by
  // text.
  VioWrtNAttr(0x1E, 80, 24, 0);
  VioSetCurPos(23, 0);
  VioWrtCharStr("first", 0, 0);
  // "one" lands on row 23 and "two" on row 24; the second line feed then scrolls once, moving them
  // to 22 and 23 and leaving row 24 for "three".
  VioWrtTTY("one\n\rtwo\n\rthree");
  EXPECT_EQ(fake.display.teletype_text, "one\n\rtwo\n\rthree");
  EXPECT_EQ(fake.text()[0], "");  // scrolled away
  EXPECT_EQ(fake.text()[22], "one");
  EXPECT_EQ(fake.text()[23], "two");
  EXPECT_EQ(fake.text()[24], "three");
  EXPECT_EQ(screen_state().at(23, 0).attr, 0x1E);  // the attribute moved up with its row
  EXPECT_EQ(screen_state().at(24, 0).attr, 0x07);  // the new row is blank 0x07
  uint16_t row, col;
  VioGetCurPos(&row, &col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(screen_state().scrolled, 1u);
}

TEST(Keyboard, ExtendedKeysGiveTheLeadThenTheScanCode) {
  FakePlatform fake;
  // A character of 0xE0 or 0 marks an extended key, whose scan code is kept for the next read; for
  // 'x' and 27 the scan code is dropped. Four keys thus give six reads, and an exhausted script
  // gives 0xFFFF each time.
  fake.keyboard.script = {{'x', 0x2D}, {0xE0, 0x48}, {0, 0x3B}, {27, 0x01}};
  EXPECT_EQ(read_key(), 'x');
  EXPECT_EQ(read_key(), 0xE0);
  EXPECT_EQ(read_key(), 0x48);
  EXPECT_EQ(read_key(), 0);
  EXPECT_EQ(read_key(), 0x3B);
  EXPECT_EQ(read_key(), 27);
  EXPECT_EQ(read_key(), 0xFFFF);
  EXPECT_EQ(read_key(), 0xFFFF);
  // Each wait showed the screen first; a kept scan code needed no wait.
  EXPECT_EQ(fake.display.shows.size(), 6u);
  EXPECT_EQ(fake.keyboard.calls, 6u);
}

}  // namespace
