// The directory every build's end-to-end tests list, and what the program shows of it: one
// source of expected rows, so that the POSIX and the Windows build are held to the same screen.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace listed {

// One entry of the listed directory. A host that keeps long names makes it under its long name,
// which needs an alias; a host of 8.3 names makes it under that alias, hidden by its attribute
// where the long name is hidden by its leading dot. Both then list the same short names.
struct Entry {
  const char* long_name;
  const char* short_name;
  uint64_t size;  // 0 for a directory
  bool directory;
  bool hidden;
};

inline const std::vector<Entry> ENTRIES = {
    {"My Documents", "MYDOCU~1", 0, true, false},
    {"sub", "SUB", 0, true, false},
    {"Makefile", "MAKEFILE", 1234, false, false},
    {"README.TXT", "README.TXT", 100000, false, false},
    {"a.c", "A.C", 5, false, false},
    {".hidden", "HIDDEN~1", 0, false, true},
    {"long file name.text", "LONGFI~1.TEX", 2000000, false, false},
    {"big.bin", "BIG.BIN", 5000000000, false, false},
};

// Every entry, the directory and its parent were last written at this moment.
constexpr int64_t STAMP = 981173100;  // 2001-02-03 04:05 UTC

// The screen in a terminal of 80x25, the legend's letter for each cell's colours. Row 0, the
// header: the specification names the directory wherever the temporary directory is, so it is
// checked by each host, with the free memory and the clock from FREE_COLUMN.
constexpr size_t FREE_COLUMN = 54;
inline const std::regex HEADER_FIGURES(R"(Free: *\d+[kMGT] +\d+-\d\d-\d\d +\d+:\d\d[ap])");
inline const std::string HEADER_ATTRIBUTES =
    std::string(40, 'S') + std::string(25, 'F') + std::string(15, 'D');

// Rows 1 to 5, the entries.
inline const std::vector<std::string> LISTING_TEXT = {
    "HIDDEN~1             0  2-03-01  4:05a ││ MAKEFILE         1,234  2-03-01  4:05a",
    ".            <DIR>      2-03-01  4:05a ││ BIG     .BIN    4,768M  2-03-01  4:05a",
    "..           <DIR>      2-03-01  4:05a ││ A       .C           5  2-03-01  4:05a",
    "MYDOCU~1     <DIR>      2-03-01  4:05a ││ LONGFI~1.TEX 2,000,000  2-03-01  4:05a",
    "SUB          <DIR>      2-03-01  4:05a ││ README  .TXT   100,000  2-03-01  4:05a",
};
// Rows 1 to 6: the entries' colours and, from the start of each row, the summary's.
inline const std::vector<std::string> LISTING_ATTRIBUTES = {
    "yyyyyyyyyyy gggggggggg bbbbbbbbbbbbbbb rr ccccccccccc gggggggggg bbbbbbbbbbbbbbb",
    "WWWWWWWWWWW WWWWWW     bbbbbbbbbbbbbbb rr ccccccccccccgggggggggg bbbbbbbbbbbbbbb",
    "WWWWWWWWWWW WWWWWW     bbbbbbbbbbbbbbb rr ccccccccccc gggggggggg bbbbbbbbbbbbbbb",
    "WWWWWWWWWWW WWWWWW     bbbbbbbbbbbbbbb rr ccccccccccccgggggggggg bbbbbbbbbbbbbbb",
    "WWWWWWWWWWW WWWWWW     bbbbbbbbbbbbbbb rr ccccccccccccgggggggggg bbbbbbbbbbbbbbb",
    "RRRRRRRRRRNNNNNNNNNNNNRRRRRNNNRRRRRRRRRRRRRRRRRRRRRR",  // the free and total vary
};
// Row 6, the summary; the shell's prompt comes back on row 7.
inline const std::regex SUMMARY(
    R"(Bytes Used5002,101,239  in  10 Files\.    Bytes Free: *[\d,]+[KMGT]?  of *[\d,]+[KMGT]?)");

// The same directory with files FILE0.DAT to FILE59.DAT added, of no size, in a pipe: the first
// line of entries (line 3, after the banner, "Sorting..." and the header), and the count that
// ends the last line.
inline const std::string PAGED_FIRST_ENTRIES =
    "HIDDEN~1             0  2-03-01  4:05a ││ FILE21  .DAT         0  2-03-01  4:05a";
inline const std::string PAGED_COUNT = " 70 Files.";

// Checks the lines of that paged listing in a pipe: the banner, the first page, the pause, the
// next page's header and the summary.
inline void expect_paged_lines(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), 30u);
  EXPECT_EQ(lines[0], "Corvane Program 1.0");
  EXPECT_EQ(lines[1], "Sorting...");
  EXPECT_NE(lines[2].find("LISTED\\*.*"), std::string::npos);
  EXPECT_EQ(lines[3], PAGED_FIRST_ENTRIES);
  EXPECT_EQ(lines[26], "Press any key to continue");
  EXPECT_NE(lines[27].find("LISTED\\*.*"), std::string::npos);
  EXPECT_EQ(lines.back().substr(0, 11), "Bytes Used5");
  EXPECT_NE(lines.back().find(PAGED_COUNT), std::string::npos);
}

}  // namespace listed
