// Job control in a real terminal (tmux): a stop that the system does not carry out, and a
// listing sent to the background and brought back. Each run has a window of its own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "eventually.h"
#include "temp_dir.h"
#include "tmux.h"

namespace {

const std::string BINARY = CORVANE_BINARY;
const std::string PROMPT = "Press any key to continue";

class JobControl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
    for (int i = 0; i < 100; ++i) tmp.file("f" + std::to_string(i));
  }
  TempDir tmp;
};

// Whether the screen ends with "Aborted" under the bottom rows of page, as Escape leaves it
// when the terminal showed page just before: nothing lost, nothing scrolled in between.
bool aborted_under(const std::vector<std::string>& page, const std::vector<std::string>& text) {
  size_t aborted = 0;
  while (aborted < text.size() && text[aborted] != "Aborted") ++aborted;
  if (aborted == 0 || aborted == text.size() || aborted > page.size()) return false;
  return std::equal(text.begin(), text.begin() + aborted, page.end() - aborted);
}

// Started as the terminal's own command (as tmux new-window, ssh -t and xterm -e start it; here
// the shell is replaced by one that starts it without job control), the program's process
// group is orphaned and the system discards the stop that Ctrl+Z asks for. The program goes on
// with its own modes and the page as it was: the next key works at once.
TEST_F(JobControl, CtrlZWhereNoShellCanStopTheProgramKeepsThePage) {
  Tmux tmux(80, 25, tmp.path());
  tmux.keep_when_ended();
  tmux.send_keys("exec sh -c '" + BINARY + "; echo rc=$?'", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text(PROMPT));
  const std::vector<std::string> page = tmux.text();
  const std::pair<int, int> cursor = tmux.cursor();
  for (int stop = 1; stop <= 2; ++stop) {
    tmux.send_keys("C-z");
    EXPECT_TRUE(eventually([&] { return tmux.text() == page && tmux.cursor() == cursor; }))
        << "the page is not as it was after Ctrl+Z " << stop;
  }
  tmux.send_keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("rc=1")) << "Escape did not end the program: its modes are lost";
  EXPECT_TRUE(aborted_under(page, tmux.text()));
}

// Ctrl+Z at a pause, bg, fg, in an interactive shell. bash's fg sends no SIGCONT to a job that
// is running, so a listing that went on in the background would come back to the shell's modes
// and screen. In the background it watches for the foreground to come back, then lets itself
// be stopped as a reader there is, and fg continues it: the page is back as it was, and the
// keys work. The same when a continue from
// elsewhere comes while it is in the background, and when the shell knows it stopped there
// before fg. p is the job's process; the shell waits until it sleeps or is stopped, so that
// nothing typed meanwhile could wake it.
TEST_F(JobControl, ABackgroundListingBroughtBackShowsItsPage) {
  const std::string waiting =
      "until grep -qs '^State:[[:space:]]*[ST]' /proc/$p/status; do :; done; ";
  const std::vector<std::vector<std::string>> rows = {
      {"bg", "fg"},
      {"p=$(jobs -p %1); bg; " + waiting + "fg"},
      {"p=$(jobs -p %1); bg; " + waiting + "kill -CONT $p; " + waiting + "fg"},
      {"bg; until jobs %1 | grep -q Stopped; do :; done; fg"},
  };
  for (const std::vector<std::string>& lines : rows) {
    Tmux tmux(80, 25, tmp.path());
    tmux.send_keys(BINARY, true);
    tmux.send_keys("Enter");
    ASSERT_TRUE(tmux.wait_for_text(PROMPT)) << lines[0];
    const std::vector<std::string> page = tmux.text();
    const std::pair<int, int> cursor = tmux.cursor();
    tmux.send_keys("C-z");
    ASSERT_TRUE(tmux.wait_for_text("Stopped")) << lines[0];
    for (const std::string& line : lines) {
      tmux.send_keys(line, true);
      tmux.send_keys("Enter");
    }
    EXPECT_TRUE(eventually([&] { return tmux.text() == page && tmux.cursor() == cursor; }))
        << lines.back() << ": the page is not back; the screen:\n"
        << testing::PrintToString(tmux.text());
    tmux.send_keys("Escape");
    EXPECT_TRUE(tmux.wait_for_text("Aborted")) << lines.back() << ": the keys do not work";
    tmux.send_keys("echo rc=$?", true);
    tmux.send_keys("Enter");
    EXPECT_TRUE(tmux.wait_for_text("rc=1")) << lines.back();
  }
}

}  // namespace
