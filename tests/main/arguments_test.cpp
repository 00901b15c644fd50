// Arguments as users type them, run through the built program on a fixture: host names of any
// length, files by their host names, "/" and "\", relative and absolute, and honest failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pty_run.h"
#include "readme_home.h"
#include "shell_quote.h"
#include "temp_dir.h"
#include "tmux.h"

namespace {

const std::string BINARY = CORVANE_BINARY;

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

using Home = ReadmeHome;

// The program in text mode from dir: what it wrote, and its status.
ShellResult run_in(const std::string& dir, const std::string& argument) {
  return run_shell("cd " + quote(dir) + " && TZ=UTC " + BINARY + " " + argument + " | cat");
}

// The part of a text-mode listing's header line (the row after the title lines) that the
// specification can take: its first 63 columns, blanks after it dropped. A long specification
// covers "Free:" and the memory figure; a short one leaves them after it.
std::string header_spec(const std::string& out) {
  size_t start = out.find("Sorting...");
  start = start == std::string::npos ? 0 : out.find('\n', start) + 1;
  std::string line = out.substr(start, out.find('\n', start) - start).substr(0, 63);
  size_t free = line.find("  Free:");
  if (free != std::string::npos) line.resize(free);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(Arguments, HostNamesOfAnyLengthListWhatTheUserMeant) {
  Home home;
  struct Row {
    const char* where;     // the working directory, under the fixture
    std::string argument;  // as typed in the shell
    const char* spec_end;  // how the header's specification ends
    std::vector<const char*> listed;
    const char* count;  // the summary's number of entries
  };
  const std::string absolute = quote(home.path("home/alice/My Projects"));
  const Row rows[] = {
      {"home/alice", "'My Projects'", "\\MY PROJECTS\\*.*", {"CMAKEL~1.TXT", "SRC"}, "  8"},
      // A directory given with a separator after it stays relative to the working directory.
      {"home/alice", "'my projects/'", "C:MY PROJECTS\\*.*", {"CMAKEL~1.TXT"}, "  8"},
      {"home/alice", "'MY PROJECTS\\SRC'", "MY PROJECTS\\SRC\\*.*", {"MAIN    .C"}, "  3"},
      {"home/alice", "myproj~1/src", "MYPROJ~1\\SRC\\*.*", {"MAIN    .C"}, "  3"},
      {"", absolute, "\\MY PROJECTS\\*.*", {"DOCS    .OLD"}, "  8"},
      {"usr/lib", "x86_64-linux-gnu", "\\X86_64-LINUX-GNU\\*.*", {"LIBZSO~1.1"}, "  3"},
      {"usr", "lib/X86_64-LINUX-GNU/", "LIB\\X86_64-LINUX-GNU\\*.*", {"LIBZSO~1.1"}, "  3"},
      {"home/alice/My Projects", "CMakeLists.txt", "\\CMAKELISTS.TXT", {"CMAKEL~1.TXT"}, "  1"},
      {"home/alice/My Projects", "cmakelists.TXT", "\\CMAKELISTS.TXT", {"CMAKEL~1.TXT"}, "  1"},
      {"home/alice",
       "'My Projects/notes for later.markdown'",
       "\\NOTES FOR LATER.MARKDOWN",
       {"NOTESF~1.MAR"},
       "  1"},
      // No host name is VERYLONGNAME.TEXT: it is matched as the 8+3 pattern VERYLONG.TEX.
      {"home/alice/My Projects",
       "VERYLONGNAME.TEXT",
       "\\VERYLONGNAME.TEXT",
       {"VERYLONG.TEX"},
       "  1"},
      {"home/alice/My Projects", "readme.txt", "\\README.TXT", {"README  .TXT"}, "  1"},
      {"home/alice/My Projects", "docs.old/", "DOCS.OLD\\*.*", {"A       .TXT"}, "  3"},
      {"home/alice/My Projects", "'*.TXT'", "\\*.TXT", {"CMAKEL~1.TXT", "README  .TXT"}, "  2"},
  };
  for (const Row& row : rows) {
    ShellResult run = run_in(home.path(row.where), row.argument);
    EXPECT_EQ(exit_code(run.status), 0) << row.argument << "\n" << run.out << run.err;
    EXPECT_EQ(run.err, "") << row.argument;
    std::string spec = header_spec(run.out);
    EXPECT_NE(spec.find(row.spec_end), std::string::npos) << row.argument << ": " << spec;
    EXPECT_EQ(spec.find('/'), std::string::npos) << spec;
    for (const char* name : row.listed)
      EXPECT_NE(run.out.find(name), std::string::npos) << row.argument << " " << name;
    EXPECT_NE(run.out.find(std::string("in ") + row.count + " Files."), std::string::npos)
        << row.argument << "\n"
        << run.out;
  }
}

// A name of 8.3 shape is a host name first, as any other is: readme.md beside README.md is
// readme.md, not the short name README.MD that README.md holds.
TEST(Arguments, AnExactHostNameFirstWhateverItsShape) {
  TempDir tmp;
  tmp.file("README.md", 12);
  tmp.file("readme.md", 6);
  tmp.dir("k\u00f6ln");  // köln, listed as K\u00f6LN beside K\u00d6LN
  tmp.file("k\u00f6ln/inside.txt");
  tmp.dir("K\u00d6LN");
  const std::pair<std::string, const char*> rows[] = {
      {"readme.md", "README~1.MD          6"},
      {"README.md", "README  .MD         12"},
      {"K\u00f6LN", "INSIDE  .TXT"},  // the short name the listing shows for köln
  };
  for (const auto& [argument, listed] : rows) {
    ShellResult run = run_shell("cd " + quote(tmp.path()) + " && LC_ALL=C.UTF-8 " + BINARY + " " +
                                quote(argument) + " | cat");
    EXPECT_EQ(exit_code(run.status), 0) << argument << run.err;
    EXPECT_NE(run.out.find(listed), std::string::npos) << argument << "\n" << run.out;
  }
}

TEST(Arguments, NamesInEveryScriptListWhatTheyName) {
  TempDir tmp;
  tmp.dir("\u0424\u043e\u0442\u043e");  // Фото
  tmp.file("\u0424\u043e\u0442\u043e/b.txt");
  tmp.dir("\u0142\u00f3d\u017a");        // łódź
  tmp.file("\u65e5\u672c\u8a9e.md", 5);  // 日本語.md
  struct Row {
    std::string argument;
    const char* spec_end;
    const char* count;
  };
  const Row rows[] = {
      {"\u0424\u043e\u0442\u043e", "\\____\\*.*", "  3"},
      {"\u0444\u043e\u0442\u043e/", "C:____\\*.*", "  3"},  // фото, in another case
      {"____~1", "\\____~1\\*.*", "  3"},
      {"\u0142\u00f3d\u017a", "\\_\u00f3D_\\*.*", "  2"},  // shown _óD_
      {"\u65e5\u672c\u8a9e.md", "\\___.MD", "  1"},
  };
  for (const Row& row : rows) {
    ShellResult run = run_shell("cd " + quote(tmp.path()) + " && LC_ALL=C.UTF-8 " + BINARY + " " +
                                quote(row.argument) + " | cat");
    EXPECT_EQ(exit_code(run.status), 0) << row.argument << "\n" << run.out << run.err;
    EXPECT_EQ(run.err, "") << row.argument;
    std::string spec = header_spec(run.out);
    EXPECT_TRUE(spec.ends_with(row.spec_end)) << row.argument << ": " << spec;
    EXPECT_NE(run.out.find(std::string("in ") + row.count + " Files."), std::string::npos)
        << row.argument << "\n"
        << run.out;
  }
}

TEST(Arguments, DirectoriesUnderAParentThatCanBePassedButNotRead) {
  std::string parent = unprivileged_parent();
  if (parent.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the temporary directory";
  // As a user who is not root, with a copy of the program where that user can run it.
  std::string as_user;
  if (geteuid() == 0) {
    if (run_shell("command -v setpriv").status != 0) GTEST_SKIP() << "setpriv is not installed";
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  TempDir tmp(parent);
  ASSERT_EQ(run_shell("cp " + quote(BINARY) + " " + quote(tmp.path() + "/corvane")).status, 0);
  tmp.dir("srv/site/sub");
  tmp.file("srv/site/sub/index.htm", 4);
  tmp.dir("srv/site/Web Site");
  tmp.file("srv/site/visible.txt", 6);
  chmod((tmp.path() + "/srv/site").c_str(), 0111);  // passed by anyone, read by no one
  const std::string program = quote(tmp.path() + "/corvane");
  struct Row {
    std::string where;  // the working directory, under the fixture
    std::string argument;
    int status;
    const char* found;  // in the listing, or on standard error
  };
  const Row rows[] = {
      {"", "srv/site/sub", 0, "in   3 Files."},
      {"srv/site/sub", "", 0, "in   3 Files."},
      {"srv/site/Web Site", "", 0, "\\SRV\\SITE\\WEBSIT~1\\*.*"},
      {"", "srv/site/WEBSIT~1", 2, "SRV\\SITE\\WEBSIT~1\\: Permission denied\n"},
      // A file named exactly needs no read of its directory; a pattern does.
      {"", "srv/site/visible.txt", 0, "VISIBLE .TXT         6"},
      {"", "'srv/site/*.txt'", 2, "SRV\\SITE\\: Permission denied\n"},
  };
  for (const Row& row : rows) {
    ShellResult run = run_shell("cd " + quote(tmp.path() + "/" + row.where) + " && " + as_user +
                                program + " " + row.argument + " | cat");
    EXPECT_EQ(exit_code(run.status), row.status) << row.where << " " << row.argument << run.err;
    EXPECT_NE((run.out + run.err).find(row.found), std::string::npos)
        << row.where << " " << row.argument << "\n"
        << run.out << run.err;
  }
}

TEST(Arguments, FailuresSayWhatFailedAfterAnEmptyListing) {
  Home home;
  std::string base = home.path("");
  ASSERT_EQ(symlink("loop", home.path("loop").c_str()), 0);
  struct Row {
    std::string argument;
    const char* message;  // the line on standard error after "corvane: "
  };
  const Row rows[] = {
      {"nonexistent", "NONEXISTENT\\: no such directory"},
      {"'D:'", "drive D: does not exist"},
      {"home/alice/My\\ Projects/CMakeLists.txt/", "CMAKELISTS.TXT\\: Not a directory"},
      {"loop/", "LOOP\\: Too many levels of symbolic links"},
      {"--frobnicate",
       "unknown option '--frobnicate' (try --help; write -- before a name that starts with -)"},
  };
  for (const Row& row : rows) {
    ShellResult run = run_in(base, row.argument);
    EXPECT_EQ(exit_code(run.status), 2) << row.argument;
    EXPECT_TRUE(run.err.starts_with("corvane: ")) << run.err;
    EXPECT_TRUE(run.err.ends_with(std::string(row.message) + "\n"))
        << row.argument << ": " << run.err;
    EXPECT_EQ(run.err.find('/'), std::string::npos) << run.err;
    if (!std::string(row.argument).starts_with("--")) {
      EXPECT_NE(run.out.find("in   0 Files."), std::string::npos) << run.out;
    }
  }
  // A pattern that matches nothing in a directory that is there is an answer.
  ShellResult none = run_in(base, "'*.XYZ'");
  EXPECT_EQ(exit_code(none.status), 0);
  EXPECT_EQ(none.err, "");
}

TEST(Arguments, HelpVersionAndFurtherArguments) {
  Home home;
  ShellResult help = run_in(home.path(""), "--help");
  EXPECT_EQ(exit_code(help.status), 0);
  EXPECT_TRUE(help.out.starts_with("Usage: corvane [OPTION] [ARGUMENT]\n")) << help.out;
  EXPECT_EQ(help.out.find('\r'), std::string::npos);
  // No line wraps on a screen 80 columns wide (a console wraps one of 80 at its edge).
  for (size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 79u) << help.out.substr(start, end - start);
  EXPECT_EQ(help.err, "");
  // It ends with where to report bugs, or, where the build was given no address, names none.
  const std::string bug_reports = CORVANE_BUG_REPORTS;
  if (bug_reports.empty())
    EXPECT_EQ(help.out.find("Report bugs"), std::string::npos) << help.out;
  else
    EXPECT_TRUE(help.out.ends_with("\n\nReport bugs to: " + bug_reports + "\n")) << help.out;
  // An unquoted pattern is many names: the first is listed, the rest mentioned.
  ShellResult many = run_in(home.path("home/alice/My Projects"), "*");
  EXPECT_EQ(exit_code(many.status), 0) << many.err;
  EXPECT_EQ(many.err,
            "corvane: 5 further arguments ignored (quote a pattern to pass it whole: corvane "
            "'*.H')\n");
}

// As GNU tools give it: the name and version, the copyright line of the licence file, the
// licence by its SPDX identifier (the one the package's copyright file names) and that there is
// no warranty.
TEST(Arguments, VersionSaysWhoHoldsTheCopyrightUnderWhichLicence) {
  Home home;
  ShellResult version = run_in(home.path(""), "--version");
  EXPECT_EQ(exit_code(version.status), 0);
  EXPECT_EQ(version.err, "");
  std::istringstream lines(version.out);
  std::string name, copyright, licence, free, warranty, more;
  std::getline(lines, name);
  std::getline(lines, copyright);
  std::getline(lines, licence);
  std::getline(lines, free);
  std::getline(lines, warranty);
  EXPECT_EQ(name, "corvane " CORVANE_VERSION);
  EXPECT_EQ(copyright, "Copyright (c) 2026 The Corvane developers");
  EXPECT_EQ(licence, "Licence: MIT <https://spdx.org/licenses/MIT.html>");
  EXPECT_EQ(free, "This is free software: you are free to change and redistribute it.");
  EXPECT_EQ(warranty, "There is NO WARRANTY, to the extent permitted by law.");
  EXPECT_FALSE(std::getline(lines, more)) << more;

  std::ifstream license_file(CORVANE_LICENSE);
  std::string line;
  bool named = false;
  while (std::getline(license_file, line)) named = named || line == copyright;
  EXPECT_TRUE(named) << "LICENSE has no line \"" << copyright << "\"";
  std::ifstream debian_copyright(CORVANE_DEBIAN_COPYRIGHT);
  std::stringstream text;
  text << debian_copyright.rdbuf();
  EXPECT_NE(text.str().find("\nLicense: MIT\n"), std::string::npos);
}

TEST(Arguments, LongDirectoryNameInATerminal) {
  if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  Home home;
  Tmux tmux(80, 25, home.path("usr/lib"));
  tmux.send_keys("clear; TZ=UTC " + BINARY + " x86_64-linux-gnu; echo status=$?", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("status=0"));
  std::vector<std::string> text = tmux.text();
  ASSERT_GE(text.size(), 4u);
  EXPECT_NE(text[0].find("\\X86_64-LINUX-GNU\\*.*"), std::string::npos) << text[0];
  EXPECT_NE(text[1].find("\u2502\u2502 LIBZSO~1.1  "), std::string::npos) << text[1];
  EXPECT_NE(text[3].find("in   3 Files."), std::string::npos) << text[3];
}

}  // namespace
