/*
 * Checks the fixed-width texts of a listing row against literal strings, blanks included. Numbers
 * are grouped by commas; figures and sizes too wide for their column are divided by 1024 until
 * they fit and get a unit letter. Dates and times are unpacked from 16-bit fields. The formatters
 * are called directly, without a scan or a fake platform.
 */
#include "entry_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the last two groups of three are split off, so the leading group keeps all the other
// digits, as in 4294,967,296. Shorter texts are padded to ten columns and longer ones run over.
TEST(EntryText, GroupedNumbers) {
  const std::pair<uint64_t, const char*> rows[] = {
      {0, "         0"},
      {5, "         5"},
      {999, "       999"},
      {1000, "     1,000"},
      {1005, "     1,005"},
      {12345, "    12,345"},
      {999999, "   999,999"},
      {1000000, " 1,000,000"},
      {1000005, " 1,000,005"},
      {1234567, " 1,234,567"},
      {99999999, "99,999,999"},
      {100000000, "100,000,000"},
      {4294967295, "4294,967,295"},
      {4294967296, "4294,967,296"},
      {5000000000, "5000,000,000"},
      {18446744073709551615ull, "18446744073709,551,615"},
  };
  for (const auto& [n, text] : rows) EXPECT_EQ(format_grouped(n), text) << n;
}

// The width is a limit, not a padding: 83561,385,984 takes 13 columns where 12 are allowed, so it
// becomes 81,602,916K, which stays 11 long.
TEST(EntryText, FiguresScaledToFit) {
  struct Row {
    uint64_t n;
    size_t width;
    const char* text;
  };
  const Row rows[] = {
      {999999999, 11, "999,999,999"},           {1000000000, 11, "   976,562K"},
      {5000000000, 11, " 4,882,812K"},          {1099511627776, 11, " 1,048,576M"},
      {9223372036854775807, 11, " 8,388,607T"}, {18446744073709551615ull, 11, "16,777,215T"},
      {4294967295, 12, "4294,967,295"},         {83561385984, 12, "81,602,916K"},
  };
  for (const Row& row : rows) EXPECT_EQ(format_figure(row.n, row.width), row.text) << row.n;
}

// A scaled size moves to the next unit at a million: 1,024,000,000 is exactly 1,000,000K and so
// becomes 976M. T is the last unit, so the largest value runs over to 11 columns.
TEST(EntryText, SizesLeaveABlankBeforeTheDate) {
  const std::pair<uint64_t, const char*> rows[] = {
      {0, "         0"},
      {99999999, "99,999,999"},
      {100000000, "   97,656K"},
      {734003200, "  716,800K"},
      {1023999999, "  999,999K"},
      {1024000000, "      976M"},  // a million KiB
      {5000000000, "    4,768M"},
      {1099511627776, "    1,024G"},
      {1125899906842624, "    1,024T"},
      {18446744073709551615ull, "16,777,215T"},
  };
  for (const auto& [n, text] : rows) EXPECT_EQ(format_size(n), text) << n;
}

TEST(EntryText, DatesAndTimes) {
  auto date = [](int y, int m, int d) {
    // The year since 1980 starts at bit 9, the month at bit 5, and the day takes the low five
    // bits.
    return static_cast<FDATE>(((y - 1980) << 9) | (m << 5) | d);
  };
  auto time = [](int h, int m) { return static_cast<FTIME>((h << 11) | (m << 5)); };
  EXPECT_EQ(format_file_date(date(1989, 3, 7)), " 3-07-89");
  EXPECT_EQ(format_file_date(date(1999, 12, 31)), "12-31-99");
  EXPECT_EQ(format_file_date(date(2005, 1, 2)), " 1-02-05");
  const std::pair<FTIME, const char*> times[] = {
      {time(0, 0), "12:00a"},  {time(0, 5), "12:05a"},  {time(11, 59), "11:59a"},
      {time(12, 0), "12:00p"}, {time(13, 7), " 1:07p"}, {time(23, 59), "11:59p"},
  };
  for (const auto& [t, text] : times) EXPECT_EQ(format_file_time(t), text);
  // The low five bits count steps of two seconds, so 29 means 58 seconds, and the minute is still
  // not rounded up.
  EXPECT_EQ(format_file_time(time(13, 7) | 29), " 1:07p");  // seconds are not shown
}

}  // namespace
