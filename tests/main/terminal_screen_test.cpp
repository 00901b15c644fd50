// The built program's screen in a real terminal (tmux) of sizes other than 80 by 25: what the
// user had on the terminal is kept, the screen keeps to its own rows, and a resize at a pause
// keeps the prompt in view, as does one while the program was stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "eventually.h"
#include "temp_dir.h"
#include "tmux.h"

namespace {

const std::string BINARY = CORVANE_BINARY;

// The columns a row of UTF-8 text takes.
size_t columns(const std::string& row) {
  size_t n = 0;
  for (unsigned char c : row) n += (c & 0xC0) != 0x80;
  return n;
}

// The parameters of every SGR sequence in a row.
std::set<int> sgr_parameters(const std::string& row) {
  std::set<int> found;
  for (size_t at = row.find("\x1b["); at != std::string::npos; at = row.find("\x1b[", at + 1)) {
    size_t end = row.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || row[end] != 'm') continue;
    std::istringstream list(row.substr(at + 2, end - at - 2));
    for (std::string p; std::getline(list, p, ';');) found.insert(p.empty() ? 0 : std::stoi(p));
  }
  return found;
}

class TerminalScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  }
  // A directory of count empty files.
  void files(int count) {
    for (int i = 0; i < count; ++i) tmp.file("f" + std::to_string(i));
  }
  // Starts the program in the window's shell after another command; the shell notes its status.
  void start(const Tmux& tmux, const std::string& before = "") {
    tmux.send_keys(before + BINARY + "; echo rc=$?", true);
    tmux.send_keys("Enter");
  }
  TempDir tmp;
};

TEST_F(TerminalScreen, WhatTheTerminalShowedStaysInTheScrollback) {
  files(3);
  Tmux tmux(80, 25, tmp.path());
  start(tmux, "seq 1 30; ");
  ASSERT_TRUE(tmux.wait_for_text("rc=0"));
  std::vector<std::string> lines = tmux.history();
  size_t next = 1;
  for (const std::string& line : lines)
    if (next <= 30 && line == std::to_string(next)) ++next;
  EXPECT_EQ(next, 31u) << "line " << next << " of the earlier output is lost";
}

// The screen has at most 255 rows; the terminal keeps its own, and the rows below the screen
// stay erased while teletype output scrolls the screen's rows.
TEST_F(TerminalScreen, ATerminalTallerThan255RowsKeepsItsRowsBelowTheScreenErased) {
  files(700);
  Tmux tmux(80, 260, tmp.path());
  start(tmux, "seq 1 300; ");
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue"));
  std::vector<std::string> text = tmux.text();
  ASSERT_EQ(text.size(), 260u);
  EXPECT_EQ(text[254], "Press any key to continue");
  for (int r = 255; r < 260; ++r) EXPECT_EQ(text[r], "") << r;
  EXPECT_EQ(tmux.cursor(), std::make_pair(254, 25));

  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("rc=1"));
  text = tmux.text();
  EXPECT_EQ(text[253], "Press any key to continue");  // scrolled up with the screen
  EXPECT_EQ(text[254], "Aborted");
  EXPECT_EQ(text[255], "rc=1");
  EXPECT_EQ(text[256], "$");
  for (int r = 257; r < 260; ++r) EXPECT_EQ(text[r], "") << r;
}

TEST_F(TerminalScreen, AResizeAtAPauseKeepsThePromptInView) {
  files(100);
  Tmux tmux(80, 25, tmp.path());
  start(tmux);
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue"));
  tmux.resize(60, 10);
  EXPECT_TRUE(eventually([&] {
    std::vector<std::string> text = tmux.text();
    return text.size() == 10 && text[9] == "Press any key to continue" &&
           tmux.cursor() == std::make_pair(9, 25);
  })) << "the prompt is not in view";
  for (const std::string& row : tmux.text()) EXPECT_LE(columns(row), 60u);  // clipped at the edge
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("rc=1"));
  EXPECT_TRUE(tmux.wait_for_text("Aborted"));
}

TEST_F(TerminalScreen, AResizeThatGrowsTheTerminalErasesBeyondTheScreen) {
  files(100);
  Tmux tmux(80, 25, tmp.path());
  start(tmux, "seq 1 100; ");  // scrollback that a growing terminal brings back into view
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue"));
  tmux.resize(100, 40);
  EXPECT_TRUE(eventually([&] {
    std::vector<std::string> text = tmux.text();
    if (text.size() != 40 || text[24] != "Press any key to continue") return false;
    for (int r = 0; r < 40; ++r)
      if (columns(text[r]) > 80 || (r >= 25 && !text[r].empty())) return false;
    return true;
  })) << "something of what was there before shows beside or under the screen";
  tmux.send_keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("rc=1"));
}

// The first page of a listing of F0.DAT to F99.DAT, of no size, last written at 2001-02-03
// 04:05 UTC: rows 1 to 22, 44 entries in name order, the left column first.
std::vector<std::string> first_page_of_a_hundred() {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("F" + std::to_string(i));
  std::sort(names.begin(), names.end());
  auto entry = [](std::string name) {
    name.resize(8, ' ');
    return name + ".DAT         0  2-03-01  4:05a";
  };
  std::vector<std::string> rows;
  for (size_t r = 0; r < 22; ++r)
    rows.push_back(entry(names[r]) + " \u2502\u2502 " + entry(names[22 + r]));
  return rows;
}

// Stopped at a pause (Ctrl+Z), the terminal resized, continued (fg): the screen is repainted to
// fit the terminal's size then, exactly as after a resize at the pause, and nothing of what the
// shell wrote meanwhile stays in view.
TEST_F(TerminalScreen, AListingContinuedAfterAResizeFitsTheNewSize) {
  for (int i = 0; i < 100; ++i) {
    tmp.file("f" + std::to_string(i) + ".dat");
    tmp.touch("f" + std::to_string(i) + ".dat", 981173100);  // 2001-02-03 04:05 UTC
  }
  const std::vector<std::string> page = first_page_of_a_hundred();
  Tmux tmux(80, 25, tmp.path());
  tmux.send_keys(BINARY + " '*.DAT'", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue"));
  auto stop_resize_continue = [&](int cols, int rows) {
    tmux.send_keys("C-z");
    ASSERT_TRUE(tmux.wait_for_text("Stopped"));
    tmux.resize(cols, rows);
    ASSERT_TRUE(tmux.wait_until([&](const std::vector<std::string>& text) {
      return text.size() == static_cast<size_t>(rows);
    }));
    tmux.send_keys("fg", true);
    tmux.send_keys("Enter");
  };

  // Taller and wider: the 25 rows of the screen at the top, the rest of the terminal blank.
  stop_resize_continue(100, 40);
  std::vector<std::string> expected(40);
  std::copy(page.begin(), page.end(), expected.begin() + 1);
  expected[24] = "Press any key to continue";
  auto header_and_rest = [&](const std::vector<std::string>& text) {
    return text.size() == expected.size() && text[0].find("*.DAT") != std::string::npos &&
           std::regex_search(text[0], std::regex(R"( \d+-\d\d-\d\d +\d+:\d\d[ap]$)")) &&
           std::equal(text.begin() + 1, text.end(), expected.begin() + 1);
  };
  EXPECT_TRUE(eventually([&] {
    return header_and_rest(tmux.text()) && tmux.cursor() == std::make_pair(24, 25);
  })) << "the screen does not fit 100x40";

  // Shorter: the bottom 12 rows of the screen, with the prompt.
  stop_resize_continue(80, 12);
  expected.assign(page.begin() + 12, page.end());
  expected.push_back("");
  expected.push_back("Press any key to continue");
  EXPECT_TRUE(eventually([&] {
    return tmux.text() == expected && tmux.cursor() == std::make_pair(11, 25);
  })) << "the screen does not fit 80x12";

  tmux.send_keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("Aborted"));
}

// NO_COLOR: the same screen in the terminal's own colours, with reverse video and bold only.
TEST_F(TerminalScreen, NoColorDrawsWithReverseAndBoldOnly) {
  tmp.dir("sub");
  tmp.file("a.c", 5);
  Tmux coloured(80, 10, tmp.path());
  start(coloured);
  ASSERT_TRUE(coloured.wait_for_text("rc=0"));
  Tmux plain(80, 10, tmp.path());
  start(plain, "export NO_COLOR=1; ");
  ASSERT_TRUE(plain.wait_for_text("rc=0"));

  std::vector<std::string> text = plain.text();
  std::vector<std::string> styled = plain.styled_text();
  ASSERT_GE(styled.size(), 5u);
  for (int r = 1; r <= 2; ++r) EXPECT_EQ(text[r], coloured.text()[r]) << r;  // the same layout
  for (const std::string& row : styled) {
    for (int p : sgr_parameters(row)) {
      bool colour = (p >= 30 && p <= 38) || (p >= 40 && p <= 48) || (p >= 90 && p <= 107);
      EXPECT_FALSE(colour) << "SGR " << p << " in " << row;
    }
  }
  EXPECT_TRUE(sgr_parameters(styled[0]).count(7)) << "the header bar in reverse video";
  EXPECT_TRUE(text[3].starts_with("Bytes Used")) << text[3];
  EXPECT_TRUE(sgr_parameters(styled[3]).count(7)) << "the summary line in reverse video";
  EXPECT_TRUE(sgr_parameters(styled[1]).count(1)) << "a directory's name in bold";
}

}  // namespace
