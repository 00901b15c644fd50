// A user who waits on a slow file system (the slow-stat shim: every metadata read waits) sees
// that the read goes on, on the lines the title and "Sorting..." take, and then the listing it
// would have had; in a pipe nothing of it is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"
#include "tmux.h"

namespace {

const std::string BINARY = CORVANE_BINARY;

// The environment of a run where every metadata read waits the given microseconds. A program
// made with the sanitizers takes a preloaded library that is not, after its runtime.
std::string slow(int microseconds) {
  return "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" +
         std::string(SLOW_STAT_SHIM) + " SLOW_STAT_US=" + std::to_string(microseconds) + " ";
}
const std::string SLOW = slow(25000);

// 3,000 entries at 25 ms a metadata read, 64 at a time: more than a second. All of them, the
// directory and its parent (the test's own, which nothing else writes to) are last written at
// one moment, so that two runs list the same.
struct SlowDirectory {
  TempDir top;
  TempDir tmp{top.path()};
  SlowDirectory() {
    constexpr int64_t STAMP = 605279220;  // 1989-03-07 13:07:00 UTC
    for (int i = 0; i < 3000; ++i) {
      tmp.file("f" + std::to_string(i) + ".dat");
      tmp.touch("f" + std::to_string(i) + ".dat", STAMP);
    }
    tmp.touch(".", STAMP);
    top.touch(".", STAMP);
  }
};

// The screen's rows below the header, whose clock and memory figure change from run to run.
std::vector<std::string> below_header(const std::vector<std::string>& screen) {
  return std::vector<std::string>(screen.begin() + std::min<size_t>(1, screen.size()),
                                  screen.end());
}

TEST(SlowRead, TheTitleAndACountWhileItReadsThenTheSameListing) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  SlowDirectory dir;
  Tmux tmux(80, 25, dir.tmp.path());
  tmux.send_keys("clear; " + SLOW + BINARY + "; echo status=$?", true);
  tmux.send_keys("Enter");
  const std::regex count(R"(^Reading\.\.\. [0-9,]+$)");
  std::vector<std::string> reading;
  ASSERT_TRUE(tmux.wait_until(
      [&](const std::vector<std::string>& text) {
        for (size_t row = 1; row < text.size(); ++row)
          if (std::regex_match(text[row], count) && text[row - 1] == "Corvane Program 1.0") {
            reading = text;
            return true;
          }
        return false;
      },
      30))
      << "no count under the title while the directory was read";
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue", 60));
  std::vector<std::string> slow_page = below_header(tmux.text());
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("status=1"));
  // The title once, with "Sorting..." where the count was.
  std::vector<std::string> history = tmux.history();
  EXPECT_EQ(std::count(history.begin(), history.end(), "Corvane Program 1.0"), 1);
  auto title = std::find(history.begin(), history.end(), "Corvane Program 1.0");
  ASSERT_NE(title, history.end());
  ASSERT_NE(title + 1, history.end());
  EXPECT_EQ(*(title + 1), "Sorting...");

  // The first run's page goes before the second starts, so that its prompt is the second's.
  tmux.send_keys("clear", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_until([](const std::vector<std::string>& text) {
    return !text.empty() && text[0] == "$" &&
           std::all_of(text.begin() + 1, text.end(),
                       [](const std::string& row) { return row.empty(); });
  }));
  tmux.send_keys(BINARY + "; echo status=$?", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue", 30));
  EXPECT_EQ(slow_page, below_header(tmux.text()));
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("status=1"));
}

// The rows of text from the one that starts with "Reading... " on, or none where there is no
// such row or more than one.
std::vector<std::string> from_the_count(const std::vector<std::string>& text) {
  auto is_count = [](const std::string& row) { return row.starts_with("Reading... "); };
  auto count = std::find_if(text.begin(), text.end(), is_count);
  if (count == text.end() || std::find_if(count + 1, text.end(), is_count) != text.end()) return {};
  return std::vector<std::string>(count, text.end());
}

// Waits until the count has shown `updates` values, each on the one row of the pane's lines
// (its scrollback too) that shows a count, with nothing below it; whether it did. stop is sent
// once the first value shows.
bool count_stays_on_its_row(const Tmux& tmux, int updates, const std::string& stop = "") {
  std::string last;
  for (int seen = 0; seen < updates;) {
    std::vector<std::string> rows;
    if (!tmux.wait_until(
            [&](const std::vector<std::string>&) {
              rows = from_the_count(tmux.history());
              return !rows.empty() && rows[0] != last;
            },
            30))
      return false;
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    if (rows.size() != 1) return false;
    if (seen++ == 0 && !stop.empty()) tmux.send_keys(stop);
    last = rows[0];
  }
  return true;
}

// In a pane narrower than the count's line once it reaches thousands ("Reading... 1,234" in 15
// columns), each new count takes the same row, cut to the pane's width: the line is never
// wrapped onto a row more.
TEST(SlowRead, TheCountInANarrowPaneStaysOnOneRow) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  SlowDirectory dir;
  Tmux tmux(15, 25, dir.tmp.path());
  tmux.send_keys(slow(50000) + BINARY + "; echo rc=$?", true);
  tmux.send_keys("Enter");
  EXPECT_TRUE(count_stays_on_its_row(tmux, 5)) << testing::PrintToString(tmux.history());
  tmux.send_keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("rc=1", 60));
}

// Where no shell can stop the program (it was started as the terminal's own command), Ctrl+Z
// during the read changes nothing on the screen: the count goes on on its row.
TEST(SlowRead, CtrlZWhereNoShellCanStopTheProgramKeepsTheCountOnItsRow) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  SlowDirectory dir;
  Tmux tmux(80, 25, dir.tmp.path());
  tmux.keep_when_ended();
  tmux.send_keys("exec sh -c '" + slow(50000) + BINARY + "; echo rc=$?'", true);
  tmux.send_keys("Enter");
  EXPECT_TRUE(count_stays_on_its_row(tmux, 4, "C-z")) << testing::PrintToString(tmux.history());
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue", 60));
  tmux.send_keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("rc=1"));
}

TEST(SlowRead, NothingOfItInAPipe) {
  SlowDirectory dir;
  ShellResult run = run_shell("cd " + quote(dir.tmp.path()) + " && " + SLOW + BINARY + " | cat");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Reading"), std::string::npos);
  EXPECT_TRUE(run.out.starts_with("Corvane Program 1.0\nSorting...\n")) << run.out.substr(0, 80);
}

}  // namespace
