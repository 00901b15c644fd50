// The README's examples of naming what to list, run as written on a fixture made like the
// machine they describe, so the README cannot promise what the program does not do.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"

namespace {

// The example command lines of the README's section on naming: its indented lines that start
// with "corvane ", without their comments.
std::vector<std::string> readme_examples() {
  std::ifstream in(CORVANE_README);
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  size_t start = all.find("## Naming what to list");
  size_t end = all.find("\n## ", start + 1);
  std::vector<std::string> examples;
  std::istringstream lines(all.substr(start, end - start));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("    corvane ")) continue;
    line = line.substr(4, line.find("  #") - 4);
    examples.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  return examples;
}

TEST(ReadmeExamples, EachListsWhatItSays) {
  std::vector<std::string> examples = readme_examples();
  ASSERT_GE(examples.size(), 6u);
  TempDir tmp;
  tmp.dir("home/alice/My Projects/src");
  tmp.file("home/alice/My Projects/src/main.c", 10);
  tmp.file("home/alice/My Projects/CMakeLists.txt", 300);
  tmp.file("home/alice/My Projects/README.TXT", 7);
  tmp.dir("home/alice/My Projects/docs.old");
  tmp.dir("home/alice/--notes");
  tmp.dir("usr/lib/x86_64-linux-gnu");
  tmp.file("usr/lib/x86_64-linux-gnu/libz.so.1", 100);
  for (std::string command : examples) {
    // The machine's root is the fixture's: absolute host paths and C:\ start there.
    std::string argument = command.substr(std::string("corvane ").size());
    for (const char* root : {"/usr/", "/home/"}) {
      size_t at = argument.find(root);
      if (at != std::string::npos) argument.insert(at, tmp.path());
    }
    size_t drive = argument.find("C:\\");
    if (drive != std::string::npos) argument.replace(drive, 3, "C:" + tmp.path() + "/");
    ShellResult run = run_shell("cd " + quote(tmp.path() + "/home/alice") + " && " +
                                CORVANE_BINARY + " " + argument + " | cat");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << command << run.err;
    EXPECT_EQ(run.err, "") << command;
    EXPECT_EQ(run.out.find(" in   0 Files."), std::string::npos) << command << "\n" << run.out;
  }
}

}  // namespace
