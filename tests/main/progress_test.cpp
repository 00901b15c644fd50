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

// A program made with the sanitizers takes a preloaded library that is not, after its runtime.
const std::string SLOW = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" +
                         std::string(SLOW_STAT_SHIM) + " SLOW_STAT_US=25000 ";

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

  tmux.send_keys("clear; " + BINARY + "; echo status=$?", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue", 30));
  EXPECT_EQ(slow_page, below_header(tmux.text()));
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("status=1"));
}

TEST(SlowRead, NothingOfItInAPipe) {
  SlowDirectory dir;
  ShellResult run = run_shell("cd " + quote(dir.tmp.path()) + " && " + SLOW + BINARY + " | cat");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Reading"), std::string::npos);
  EXPECT_TRUE(run.out.starts_with("Corvane Program 1.0\nSorting...\n")) << run.out.substr(0, 80);
}

}  // namespace
