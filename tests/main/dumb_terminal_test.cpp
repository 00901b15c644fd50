// A terminal the program cannot draw on (TERM dumb, empty or unset): the listing is written as
// plain text, as in a pipe, and still waits for a key at each full page, as a pager does on
// such a terminal; the README, the manual page and --help say so in the same words.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_run.h"
#include "temp_dir.h"

namespace {

const std::string BINARY = CORVANE_BINARY;

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DumbTerminal, WaitsForAKeyAtEachFullPage) {
  TempDir tmp;
  for (int i = 0; i < 100; ++i) tmp.file("f" + std::to_string(i));  // three pages
  struct Row {
    const char* name;
    const char* term;  // what the environment holds besides the locale and the time zone
    std::vector<std::string> argv;
  };
  const Row rows[] = {
      {"TERM dumb", "TERM=dumb", {BINARY}},
      {"TERM empty", "TERM=", {BINARY}},
      {"TERM unset", nullptr, {BINARY}},
      {"TERM dumb, input redirected: keys from the terminal",
       "TERM=dumb",
       {"/bin/sh", "-c", "exec \"$0\" < /dev/null", BINARY}},
  };
  for (const auto& [name, term, argv] : rows) {
    std::vector<std::string> env = {"LANG=C.UTF-8", "TZ=UTC"};
    if (term) env.push_back(term);
    // A space at the first pause, Escape at the second: read there, it ends the listing.
    PtyResult run = run_on_pty(argv, tmp.path(), env, 25, 80, {" ", "\x1b"});
    ASSERT_FALSE(run.timed_out) << name;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1)
        << name << ": status " << run.status;
    EXPECT_EQ(count(run.output, "Press any key to continue"), 2u) << name;
    EXPECT_NE(run.output.find("Aborted"), std::string::npos) << name;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << name << ": an escape sequence";
    EXPECT_TRUE(run.modes_kept) << name;
  }
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

// The sentences of a text that speak of a dumb terminal and of waiting, with their white space
// made single spaces and Markdown's code marks dropped.
std::vector<std::string> sentences_on_waiting(const std::string& text) {
  std::string flat;
  for (char c : text) {
    if (c == '`') continue;
    bool space = c == ' ' || c == '\n' || c == '\t';
    if (space && (flat.empty() || flat.back() == ' ')) continue;
    flat += space ? ' ' : c;
  }
  std::vector<std::string> found;
  size_t start = 0;
  while (start < flat.size()) {
    size_t end = flat.find(". ", start);
    end = end == std::string::npos ? flat.size() : end + 1;
    std::string sentence = flat.substr(start, end - start);
    if (sentence.find("dumb") != std::string::npos && sentence.find("wait") != std::string::npos)
      found.push_back(sentence);
    start = end + 1;
  }
  return found;
}

TEST(DumbTerminal, TheDocumentsSayTheSame) {
  const std::string readme = read_text(CORVANE_README);
  const size_t section = readme.find("## In pipes and scripts");
  ASSERT_NE(section, std::string::npos);
  const std::vector<std::string> in_readme =
      sentences_on_waiting(readme.substr(section, readme.find("\n## ", section + 1) - section));
  const std::vector<std::string> in_help = sentences_on_waiting(command_output(BINARY + " --help"));
  ASSERT_EQ(in_readme.size(), 1u);
  ASSERT_EQ(in_help.size(), 1u);
  EXPECT_EQ(in_readme[0], in_help[0]);
  EXPECT_NE(in_help[0].find("waits for a key at each full page"), std::string::npos) << in_help[0];

  if (std::system("groff -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
  // Rendered without fonts, in lines long enough that nothing is broken or hyphenated.
  const std::vector<std::string> in_manual = sentences_on_waiting(command_output(
      std::string("groff -man -Tutf8 -P-cbou -rLL=1000n ") + CORVANE_MANUAL + " 2>/dev/null"));
  ASSERT_EQ(in_manual.size(), 1u);
  EXPECT_EQ(in_manual[0], in_help[0]);
}

}  // namespace
