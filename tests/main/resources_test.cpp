// What a run of the built program takes from the system: no thread where the directory is small
// and its reads are fast, and no abort where memory is short.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"
#include "tmux.h"

namespace {

const std::string BINARY = CORVANE_BINARY;

// The threads a process has now; 0 once it is gone.
size_t threads_of(const std::string& pid) {
  std::error_code error;
  size_t threads = 0;
  for (std::filesystem::directory_iterator task("/proc/" + pid + "/task", error), end;
       !error && task != end; task.increment(error))
    ++threads;
  return threads;
}

struct SmallCase {
  const char* what;
  int files;
  const char* argument;
};

// The program waits at its first page with every entry read; the threads the pool starts stay
// for the rest of the run, so any started during the read would still be there.
TEST(SmallDirectory, ReadOnTheProgramsOwnThreadAlone) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  const std::vector<SmallCase> cases = {
      {"20 entries", 20, ""},
      {"200 entries", 200, ""},
      {"20 entries matched by a pattern", 20, "*.TXT"},
  };
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (int i = 0; i < c.files; ++i) dir.file("a long file name " + std::to_string(i) + ".txt");
    TempDir pid_dir;
    const std::string pid_file = pid_dir.path() + "/pid";
    Tmux tmux(80, 8, dir.path());
    tmux.send_keys("echo $$ > " + quote(pid_file) + "; exec " + BINARY + " " + c.argument, true);
    tmux.send_keys("Enter");
    std::string pid = Tmux::wait_for_file(pid_file);
    ASSERT_FALSE(pid.empty());
    pid.pop_back();
    ASSERT_TRUE(tmux.wait_for_text("Press any key to continue")) << "no first page";
    EXPECT_EQ(threads_of(pid), 1u);
    tmux.send_keys("Escape");
  }
}

// 3,000 entries whose metadata reads each wait 2 ms, read by as many threads as wait (fewer
// where the address space is small), and 70,000 entries in 16 MiB: the first fit when the
// threads ask for no more than their work needs, the second cannot, and says so.
TEST(ScarceMemory, AListingOrAFailureNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here allows";
#endif
  struct Case {
    const char* what;
    int files;
    long long limit;
    bool slow;
    int status;
    const char* err;
  };
  const std::vector<Case> cases = {
      {"256 MiB, slow reads", 3000, 256LL << 20, true, 0, ""},
      {"16 MiB, slow reads", 3000, 16LL << 20, true, 0, ""},
      {"16 MiB", 70000, 16LL << 20, false, 2, "corvane: not enough memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (int i = 0; i < c.files; ++i) dir.file("entry number " + std::to_string(i) + ".dat");
    std::string slow =
        c.slow ? "LD_PRELOAD=" + std::string(SLOW_STAT_SHIM) + " SLOW_STAT_US=2000 " : "";
    ShellResult run = run_shell("cd " + quote(dir.path()) + " && " + slow +
                                "prlimit --as=" + std::to_string(c.limit) + " " + BINARY);
    EXPECT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    if (c.status == 0) {
      EXPECT_NE(run.out.find(std::to_string(c.files + 2) + " Files."), std::string::npos)
          << run.out.substr(run.out.size() > 200 ? run.out.size() - 200 : 0);
    }
  }
}

// The same failure on a terminal: the message below the listing's screen, and the terminal's
// modes as the shell had them.
TEST(ScarceMemory, TheTerminalGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here allows";
#endif
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  for (int i = 0; i < 70000; ++i) dir.file("entry number " + std::to_string(i) + ".dat");
  Tmux tmux(80, 25, dir.path());
  tmux.send_keys("stty -g > before; prlimit --as=" + std::to_string(16LL << 20) + " " + BINARY +
                     "; echo status=$?; stty -g | cmp -s - before && echo modes kept",
                 true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("status=2", 30));
  EXPECT_TRUE(tmux.wait_for_text("corvane: not enough memory"));
  EXPECT_TRUE(tmux.wait_for_text("modes kept"));
}

}  // namespace
