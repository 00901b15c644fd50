// The manual page, as the build makes it from its source: it renders without a warning, carries
// the project's version, keeps the sections in the order of man-pages(7), and what its examples
// and its list of wildcards say is what the program does, run as written on a fixture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pty_run.h"
#include "readme_home.h"
#include "shell_quote.h"
#include "temp_dir.h"

namespace {

std::vector<std::string> page_lines() {
  std::ifstream page(CORVANE_MANUAL);
  std::vector<std::string> lines;
  for (std::string line; std::getline(page, line);) lines.push_back(line);
  return lines;
}

TEST(ManualPage, RendersWithoutWarnings) {
  if (std::system("groff -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
  std::string command = std::string("groff -ww -z -man ") + CORVANE_MANUAL + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 1024> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, "");
}

TEST(ManualPage, FooterCarriesTheProjectVersion) {
  std::ifstream page(CORVANE_MANUAL);
  std::string title;
  std::getline(page, title);
  EXPECT_NE(title.find(" \"corvane " CORVANE_VERSION "\" "), std::string::npos) << title;
  std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Z_]+@"))) << "a placeholder left";
}

TEST(ManualPage, SectionsComeInTheOrderOfManPages7) {
  std::vector<std::string> sections;
  for (const std::string& line : page_lines())
    if (line.starts_with(".SH ")) sections.push_back(line.substr(4));
  // REPORTING BUGS only where the build was given an address.
  std::vector<std::string> expected = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "OPTIONS",
                                       "EXIT STATUS", "ENVIRONMENT", "NOTES",       "EXAMPLES",
                                       "COPYRIGHT",   "SEE ALSO"};
  if (!std::string_view(CORVANE_BUG_REPORTS).empty())
    expected.insert(expected.end() - 2, "REPORTING BUGS");
  EXPECT_EQ(sections, expected);
}

TEST(ManualPage, ReportingBugsGivesTheAddressTheBuildWasGiven) {
  std::vector<std::string> lines = page_lines();
  auto section = std::find(lines.begin(), lines.end(), ".SH REPORTING BUGS");
  if (std::string_view(CORVANE_BUG_REPORTS).empty()) {
    EXPECT_EQ(section, lines.end());
    return;
  }
  ASSERT_LT(section + 2, lines.end());
  EXPECT_EQ(section[1], "Report bugs to");
  EXPECT_EQ(section[2], ".BR " CORVANE_BUG_REPORTS " .");
}

// The text of a roff line as it reads: font requests and escapes taken out.
std::string roff_text(std::string line) {
  for (const char* request : {".B ", ".BR ", ".I "})
    if (line.starts_with(request)) line = line.substr(std::string(request).size());
  line = std::regex_replace(line, std::regex(R"(\\e)"), "\\");
  return std::regex_replace(line, std::regex(R"(\\-)"), "-");
}

// The tags of the tagged paragraphs (.TP) of a section or subsection, in order.
std::vector<std::string> tags(const std::string& heading) {
  std::vector<std::string> lines = page_lines(), found;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(".SH ") || lines[i].starts_with(".SS "))
      inside = lines[i].substr(4) == heading;
    else if (inside && lines[i] == ".TP" && i + 1 < lines.size())
      found.push_back(roff_text(lines[i + 1]));
  }
  return found;
}

// The 8.3 names a text-mode listing shows, from the rows between the header and the summary
// line. The header is the line after "Sorting...": a long specification covers its figures.
std::multiset<std::string> listed_names(const std::string& out) {
  std::multiset<std::string> names;
  std::istringstream lines(out);
  bool header_next = false, in_list = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Bytes Used")) break;
    if (!in_list) {
      in_list = header_next;
      header_next = line.starts_with("Sorting...");
      continue;
    }
    for (size_t column : {0, 42}) {
      if (line.size() < column + 12) continue;
      auto trimmed = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
      std::string name = trimmed(line.substr(column, 8)), ext = trimmed(line.substr(column + 9, 3));
      names.insert(ext.empty() ? name : name + "." + ext);
    }
  }
  return names;
}

struct Listing {
  int status;
  std::string err;
  std::multiset<std::string> names;
};

// The program, as it stands in a command line, run from dir in text mode (ASCII, so that each
// character is one column).
Listing run_from(const std::string& dir, const std::string& command) {
  std::string line = std::regex_replace(command, std::regex("^corvane"), CORVANE_BINARY);
  ShellResult run = run_shell("cd " + quote(dir) + " && LC_ALL=C TERM=dumb " + line + " | cat");
  return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.err, listed_names(run.out)};
}

TEST(ManualPage, EachExampleListsWhatItSays) {
  ReadmeHome home;
  const TempDir& tmp = home.tmp;
  const std::string alice = home.path("home/alice"), projects = alice + "/My Projects";
  struct Expected {
    std::string where;  // the working directory
    std::multiset<std::string> names;
  };
  const std::map<std::string, Expected> expected = {
      {"corvane", {alice, {".", "..", "MYPROJ~1", "--NOTES"}}},
      {"corvane /usr/lib", {alice, {".", "..", "LIBZSO~1.1", "X86_64~1"}}},
      {"corvane 'My Projects'",
       {alice,
        {".", "..", "SRC", "DOCS.OLD", "CMAKEL~1.TXT", "NOTESF~1.MAR", "README.TXT",
         "VERYLONG.TEX"}}},
      {"corvane CMakeLists.txt", {projects, {"CMAKEL~1.TXT"}}},
      {"corvane '*.TXT'", {projects, {"CMAKEL~1.TXT", "README.TXT"}}},
      {"corvane 'C:\\ETC\\*.CON'", {alice, {"ADDUSE~1.CON"}}},
      {"corvane | less", {alice, {".", "..", "MYPROJ~1", "--NOTES"}}},
  };
  std::vector<std::string> examples = tags("EXAMPLES");
  EXPECT_EQ(examples.size(), expected.size());
  for (const std::string& example : examples) {
    auto row = expected.find(example);
    ASSERT_NE(row, expected.end()) << "an example this test does not know: " << example;
    // The machine's root is the fixture's, for absolute paths and for C:\.
    std::string command = std::regex_replace(example, std::regex(" /"), " " + tmp.path() + "/");
    command = std::regex_replace(command, std::regex(R"(C:\\)"), "C:" + tmp.path() + "/");
    if (command.ends_with("| less") && run_shell("command -v less").status != 0)
      command.replace(command.size() - 4, 4, "cat");  // as less writes to a pipe
    Listing run = run_from(row->second.where, command);
    EXPECT_EQ(run.status, 0) << example << "\n" << run.err;
    EXPECT_EQ(run.err, "") << example;
    EXPECT_EQ(run.names, row->second.names) << example;
  }
}

TEST(ManualPage, EachWildcardMatchesWhatThePageSays) {
  TempDir tmp;
  tmp.dir("sub");
  for (const char* name :
       {"TES", "TEST", "TESTS", "A.C", "AXB.C", "ZB.C", "README.TXT", "notes.txt"})
    tmp.file(name);
  struct Expected {
    int status;
    std::multiset<std::string> names;
  };
  const std::map<std::string, Expected> expected = {
      {"*.*",
       {0,
        {".", "..", "SUB", "TES", "TEST", "TESTS", "A.C", "AXB.C", "ZB.C", "NOTES.TXT",
         "README.TXT"}}},
      {"*.", {0, {".", "..", "SUB", "TES", "TEST", "TESTS"}}},
      {"*.TXT", {0, {"NOTES.TXT", "README.TXT"}}},
      {"A*B.C", {0, {"A.C", "AXB.C"}}},
      {"TES?.", {0, {"TES", "TEST"}}},
      {"*", {2, {}}},  // no directory of that name here
  };
  std::vector<std::string> patterns = tags("Wildcards");
  EXPECT_EQ(patterns.size(), expected.size());
  for (const std::string& pattern : patterns) {
    auto row = expected.find(pattern);
    ASSERT_NE(row, expected.end()) << "a pattern this test does not know: " << pattern;
    Listing run = run_from(tmp.path(), "corvane " + quote(pattern));
    EXPECT_EQ(run.status, row->second.status) << pattern << "\n" << run.err;
    EXPECT_EQ(run.names, row->second.names) << pattern;
  }
  // Where there is a directory named *, * lists it.
  tmp.dir("*");
  tmp.file("*/inner");
  Listing star = run_from(tmp.path(), "corvane '*'");
  EXPECT_EQ(star.status, 0) << star.err;
  EXPECT_EQ(star.names, (std::multiset<std::string>{".", "..", "INNER"}));
}

}  // namespace
