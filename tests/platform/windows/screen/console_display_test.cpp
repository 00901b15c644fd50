// The console display's rows and its writes.
#include "console_display.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CONSOLE_SCREEN_BUFFER_INFO window(SHORT top, SHORT bottom) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  info.dwSize = COORD{80, 9001};
  info.srWindow = SMALL_RECT{0, top, 79, bottom};
  return info;
}

TEST(WindowsConsole, TheScreensRowsFromTheWindow) {
  // A console whose buffer cannot be read (the query fails) is taken as 25 rows, never as the
  // one row a zeroed answer would give.
  EXPECT_EQ(console_rows(nullptr), 25);
  CONSOLE_SCREEN_BUFFER_INFO rows50 = window(100, 149), rows300 = window(0, 299),
                             none = window(10, 5);
  EXPECT_EQ(console_rows(&rows50), 50);
  EXPECT_EQ(console_rows(&rows300), 255);
  EXPECT_EQ(console_rows(&none), 25);
}

TEST(WindowsConsole, TallScreensAreWrittenInBands) {
  // One WriteConsoleOutputW of 80 by 255 cells is 81,600 bytes; consoles before Windows 8 take
  // about 64 KB a call at most.
  struct Case {
    int first, last, cols;
    size_t bands;
  };
  const Case cases[] = {{0, 254, 80, 3}, {0, 24, 80, 1}, {7, 7, 80, 1}, {0, 254, 255, 8}};
  for (const Case& c : cases) {
    std::vector<RowBand> bands = write_bands(c.first, c.last, c.cols);
    ASSERT_EQ(bands.size(), c.bands) << c.last << " " << c.cols;
    int next = c.first;
    for (const RowBand& band : bands) {
      EXPECT_EQ(band.first, next);
      EXPECT_LE(size_t(band.last - band.first + 1) * c.cols * sizeof(CHAR_INFO), WRITE_LIMIT);
      next = band.last + 1;
    }
    EXPECT_EQ(next, c.last + 1);
  }
  EXPECT_LE(WRITE_LIMIT, 64u * 1024 - 1);
}

}  // namespace
