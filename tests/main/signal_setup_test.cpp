// The signal set-up a run costs, as the system sees it (strace): each signal the program
// handles has its action set once, which also gives the action found; none is looked at alone,
// and none is set back to its default action at the end, which its handler then does itself.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "pty_run.h"
#include "temp_dir.h"

namespace {

const std::string BINARY = CORVANE_BINARY;

TEST(SignalSetup, EachHandledSignalsActionIsSetOnce) {
  std::string strace = run_shell("command -v strace").out;
  strace.erase(strace.find_last_not_of('\n') + 1);
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  TempDir tmp;
  for (int i = 0; i < 22; ++i) tmp.file("f" + std::to_string(i));
  TempDir out;
  const std::string trace_file = out.path() + "/trace";
  PtyResult run = run_on_pty(
      {strace, "-f", "-qq", "-o", trace_file, "-e", "trace=rt_sigaction", BINARY}, tmp.path(),
      {"TERM=xterm", "LANG=C.UTF-8", "TZ=UTC", "PATH=/usr/bin:/bin",
       "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_FALSE(run.timed_out);
  std::ifstream in(trace_file);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);)
    if (line.find("rt_sigaction(") != std::string::npos) calls.push_back(line);
  if (calls.empty() && run.output.find("PTRACE") != std::string::npos)
    GTEST_SKIP() << "strace cannot trace here: " << run.output.substr(0, 200);
  ASSERT_FALSE(calls.empty()) << run.output.substr(0, 400);

  // A set is "rt_sigaction(SIGNAL, {sa_handler=HANDLER, ...": counted by signal and handler,
  // since a sanitizer's runtime sets handlers of its own for the faults.
  const std::regex set(R"(rt_sigaction\((SIG[A-Z0-9_+]+), \{sa_handler=([^,]+),)");
  const std::regex look(R"(rt_sigaction\((SIG[A-Z0-9_+]+), NULL,)");
  std::map<std::pair<std::string, std::string>, int> sets;
  std::vector<std::string> looks, defaults;
  for (const std::string& call : calls) {
    std::smatch match;
    if (std::regex_search(call, match, look)) looks.push_back(match[1]);
    if (!std::regex_search(call, match, set)) continue;
    if (match[2] == "SIG_DFL") defaults.push_back(match[1]);
    ++sets[{match[1], match[2]}];
  }
  EXPECT_EQ(looks, std::vector<std::string>{}) << "actions looked at without being set";
  EXPECT_EQ(defaults, std::vector<std::string>{}) << "default actions restated";
  for (const auto& [signal_handler, count] : sets)
    EXPECT_EQ(count, 1) << signal_handler.first << " set to the same handler " << count << " times";
  EXPECT_GE(sets.size(), 3u) << "the program handles SIGINT, SIGTERM and SIGTSTP at least";
}

}  // namespace
