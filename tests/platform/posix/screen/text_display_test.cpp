// The text display through a real file: the same bytes as the screen's text, sent in blocks.
#include "text_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "renderer.h"
#include "temp_dir.h"

namespace {

// Runs the text display against a real temporary file, so the tests can measure both what was
// written and when. Each test builds a ScreenOutput on the fixture's descriptor and a display on
// top of it, changes a ScreenState, calls show, and then looks at the file's size or contents. The
// output and display are locals of the test body, so they are gone before TearDown closes the
// descriptor.
class TextDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd = ::open((tmp.path() + "/out").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override { ::close(fd); }
  size_t written() const {
    struct stat st {};
    fstat(fd, &st);
    return static_cast<size_t>(st.st_size);
  }
  std::string contents() const {
    std::string text(written(), '\0');
    // pread leaves the descriptor's offset where it was, so reading between two shows does not
    // move the place of the next write.
    EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    return text;
  }
  // Draws a page of the screen as the pager does: every row changed.
  static void draw_page(ScreenState& s, int page) {
    for (uint16_t r = 0; r < s.rows; ++r) {
      // Each \xb3 is one cell but three bytes in UTF-8, so byte counts and column counts differ.
      std::string text = "page " + std::to_string(page) + " row " + std::to_string(r) + " \xb3\xb3";
      for (size_t c = 0; c < s.cols; ++c)
        s.cells[size_t{r} * s.cols + c] =
            Cell{static_cast<uint8_t>(c < text.size() ? text[c] : ' '), 0x07};
    }
    ++s.draw_count;
  }

  TempDir tmp;
  int fd = -1;
  TerminalGuard guard{-1, -1, false};
};

TEST_F(TextDisplayTest, PagesGoOutInBlocksOfAtLeast64KWithTheSameBytes) {
  ScreenOutput out(fd, guard);
  PosixTextDisplay display(Charset::utf8, false, out);
  ScreenState s;
  std::string expected = "Corvane Program 1.0\nSorting...";
  display.teletype("Corvane Program 1.0\n\rSorting...", s);
  std::vector<size_t> blocks;
  size_t before = 0;
  for (int page = 0; page < 600; ++page) {
    draw_page(s, page);
    display.show(s, ShowReason::before_clear);
    // The teletype text left its line open, so a newline comes before the first page only.
    expected += (page == 0 ? "\n" : "") + text_lines(s, Charset::utf8);
    // A show that leaves the file's size unchanged adds no block. What the final show writes is
    // not recorded, as it may be shorter than 64K.
    if (written() != before) blocks.push_back(written() - before);
    before = written();
  }
  display.teletype("\n\rAborted", s);
  expected += "\nAborted";
  display.show(s, ShowReason::end);  // the line is ended when the terminal is given back
  ASSERT_GE(blocks.size(), 3u);
  for (size_t block : blocks) EXPECT_GE(block, 64u * 1024);
  std::string got = contents();
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected)
      << "first difference at byte "
      << std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first -
             got.begin();
}

TEST_F(TextDisplayTest, WhatWasWrittenIsOutBeforeAKeyWait) {
  ScreenOutput out(fd, guard);
  PosixTextDisplay display(Charset::utf8, true, out);
  ScreenState s;
  draw_page(s, 0);
  display.show(s, ShowReason::key_wait);
  // Read while the display and output still exist, so the bytes cannot have come from their
  // destruction.
  EXPECT_EQ(contents(), text_lines(s, Charset::utf8));
  display.show(s, ShowReason::key_wait);  // nothing drawn since: nothing written
  EXPECT_EQ(contents(), text_lines(s, Charset::utf8));
}

}  // namespace
