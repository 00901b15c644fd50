// The README's commands, so that it cannot promise what does not hold: its examples of naming
// what to list, run as written on a fixture made like the machine they describe, and its
// commands that install or remove packages, run on stand-ins for the package tools.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pty_run.h"
#include "readme_home.h"
#include "shell_quote.h"
#include "temp_dir.h"

namespace {

// The README's command lines (its indented lines, without their comments) in the sections whose
// headings start with one of headings.
std::vector<std::string> readme_commands(const std::vector<std::string>& headings) {
  std::ifstream in(CORVANE_README);
  std::vector<std::string> commands;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) {
      inside = std::any_of(headings.begin(), headings.end(), [&](const std::string& heading) {
        return line.starts_with("## " + heading);
      });
    } else if (inside && line.starts_with("    ")) {
      line = line.substr(4, line.find("  #") - 4);
      commands.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
  }
  return commands;
}

// The example command lines of the README's section on naming.
std::vector<std::string> readme_examples() {
  std::vector<std::string> examples;
  for (const std::string& command : readme_commands({"Naming what to list"}))
    if (command.starts_with("corvane ")) examples.push_back(command);
  return examples;
}

TEST(ReadmeExamples, EachListsWhatItSays) {
  std::vector<std::string> examples = readme_examples();
  ASSERT_GE(examples.size(), 6u);
  ReadmeHome home;
  const TempDir& tmp = home.tmp;
  for (std::string command : examples) {
    // The machine's root is the fixture's: absolute host paths and C:\ start there.
    std::string argument = command.substr(std::string("corvane ").size());
    for (const char* root : {"/usr/", "/home/", "/etc/"}) {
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

// A command that installs or removes packages runs as given on a machine without sudo (as root
// there) and through sudo where there is one (as a user with sudo), never "sudo: command not
// found" and never as a user who may not. Each is run up to its last && on a PATH that holds
// only stand-ins: for the package tools, which note how they were reached, and for sudo, in
// the second case.
TEST(ReadmeExamples, PackageCommandsWorkAsRootAndWithSudoAlike) {
  const std::vector<std::string> tools = {"apt-get", "apt", "dpkg", "rpm", "dnf", "zypper"};
  std::vector<std::string> commands;
  for (const std::string& line : readme_commands({"Set-up", "Releases"})) {
    std::istringstream parts(std::regex_replace(line, std::regex(" && "), "\n"));
    for (std::string part; std::getline(parts, part);) {
      std::istringstream words(part);
      for (std::string word; words >> word;)
        if (std::find(tools.begin(), tools.end(), word) != tools.end()) {
          commands.push_back(part);
          break;
        }
    }
  }
  ASSERT_FALSE(commands.empty()) << "no package commands in the set-up and the releases";
  TempDir tmp;
  tmp.dir("plain");
  tmp.dir("sudo");
  const std::string log = tmp.path() + "/log";
  for (const std::string& tool : tools) {
    for (const char* bin : {"plain", "sudo"}) {
      std::ofstream stub(tmp.path() + "/" + bin + "/" + tool);
      stub << "#!/bin/sh\necho \"" << tool << " ${AS_ROOT:-as the caller}\" >>" << quote(log)
           << "\n";
    }
  }
  std::ofstream(tmp.path() + "/sudo/sudo") << "#!/bin/sh\nAS_ROOT='as root' exec \"$@\"\n";
  ASSERT_EQ(run_shell("chmod +x " + quote(tmp.path()) + "/*/*").status, 0);

  for (const std::string& command : commands) {
    std::string tool = *std::find_if(tools.begin(), tools.end(), [&](const std::string& t) {
      return (" " + command + " ").find(" " + t + " ") != std::string::npos;
    });
    struct Machine {
      const char* bin;
      const char* how;  // how the package tool must be reached
    };
    for (Machine machine : {Machine{"plain", "as the caller"}, Machine{"sudo", "as root"}}) {
      std::remove(log.c_str());
      ShellResult run = run_shell("PATH=" + quote(tmp.path() + "/" + machine.bin) + "; cd " +
                                  quote(tmp.path()) + " && " + command);
      std::ifstream noted(log);
      std::string reached;
      std::getline(noted, reached);
      EXPECT_EQ(reached, tool + " " + machine.how)
          << command << "\non a machine "
          << (machine.bin == std::string("sudo") ? "with" : "without") << " sudo: " << run.err;
    }
  }
}

}  // namespace
