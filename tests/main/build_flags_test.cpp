// The build as a distribution's packaging configures it, with flags of its own: what it asks
// for is kept, and the project's hardening fills in only what it leaves unset.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pty_run.h"
#include "shell_quote.h"
#include "temp_dir.h"

namespace {

// The command that compiles the program's main.cpp in a build of the source tree configured
// with CXXFLAGS set to flags (as compile_commands.json gives it); empty when none is found.
std::string main_compile_command(const std::string& flags) {
  TempDir build;
  ShellResult configure =
      run_shell("CXXFLAGS=" + quote(flags) + " " + quote(CORVANE_CMAKE) + " -S " +
                quote(CORVANE_SOURCE_DIR) + " -B " + quote(build.path()) + " -G " +
                quote(CORVANE_GENERATOR) + " -DCMAKE_CXX_COMPILER=" + quote(CORVANE_CXX_COMPILER) +
                " -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=OFF");
  if (configure.status != 0) return "";
  std::ifstream file(build.path() + "/compile_commands.json");
  std::stringstream text;
  text << file.rdbuf();
  const std::string json = text.str(), key = "\"command\": \"";
  size_t main = json.find("/src/main/main.cpp\"");
  size_t start = main == std::string::npos ? main : json.rfind(key, main);
  if (start == std::string::npos) return "";
  start += key.size();
  return " " + json.substr(start, json.find('"', start) - start) + " ";
}

TEST(BuildFlags, TheFortifyLevelOfTheFlagsGivenIsKept) {
  struct Row {
    const char* flags;
    const char* in_command;  // how the level is set on the program's command line
  };
  const Row rows[] = {
      {"", " -D_FORTIFY_SOURCE=2 "},  // the project's own, where none is given
      {"-D_FORTIFY_SOURCE=3", " -D_FORTIFY_SOURCE=3 "},
      {"-O2 -Wp,-D_FORTIFY_SOURCE=3", " -Wp,-D_FORTIFY_SOURCE=3 "},  // as Fedora gives it
  };
  for (const Row& row : rows) {
    std::string command = main_compile_command(row.flags);
    ASSERT_NE(command, "") << row.flags << ": no build configured";
    EXPECT_NE(command.find(row.in_command), std::string::npos) << row.flags << command;
    size_t first = command.find("_FORTIFY_SOURCE");
    EXPECT_EQ(command.find("_FORTIFY_SOURCE", first + 1), std::string::npos)
        << row.flags << ": the level is set again" << command;
  }
}

}  // namespace
