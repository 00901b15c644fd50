// The built program in a real terminal (tmux at 80x25) and in a pipe, on a real directory.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "cp437.h"
#include "expected_screens.h"
#include "pty_run.h"
#include "short_names.h"
#include "temp_dir.h"
#include "tmux.h"

namespace {

const std::string BINARY = CORVANE_BINARY;

// The directory every build lists, under its long names (which need aliases, a dotfile among
// them), all last written at one moment.
struct Fixture {
  TempDir tmp;
  TempDir notes;  // where the shell notes modes and status, away from what is listed
  std::string dir = tmp.path() + "/listed";
  Fixture() {
    for (const listed::Entry& entry : listed::ENTRIES) {
      std::string name = "listed/" + std::string(entry.long_name);
      if (entry.directory)
        tmp.dir(name);
      else
        tmp.file(name, entry.size);
      tmp.touch(name, listed::STAMP);
    }
    tmp.touch("listed", listed::STAMP);
    tmp.touch(".", listed::STAMP);
  }
  void many_files(int count) const {
    for (int i = 0; i < count; ++i) {
      tmp.file("listed/file" + std::to_string(i) + ".dat");
      tmp.touch("listed/file" + std::to_string(i) + ".dat", listed::STAMP);
    }
    tmp.touch("listed", listed::STAMP);
  }
};

// Runs the program in the window's shell, noting the terminal's modes before and after and
// the exit status in files.
void start(const Tmux& tmux, const Fixture& fixture, const std::string& argument = "") {
  const std::string& notes = fixture.notes.path();
  tmux.send_keys("clear; stty -g > " + quote(notes + "/before") + "; " + BINARY + " " + argument +
                     "; echo $? > " + quote(notes + "/rc") + "; stty -g > " +
                     quote(notes + "/after"),
                 true);
  tmux.send_keys("Enter");
}

std::string finish(const Fixture& fixture) {
  std::string rc = Tmux::wait_for_file(fixture.notes.path() + "/rc");
  Tmux::wait_for_file(fixture.notes.path() + "/after");
  return rc;
}

std::string read_file(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  std::string text;
  if (!f) return text;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) text.append(buffer.data(), n);
  std::fclose(f);
  return text;
}

// The short name a directory entry has, by the rules every drive names entries by: among the
// names its parent holds, or alone where the parent cannot be read.
std::string short_name_in(const std::filesystem::path& parent, const std::string& name) {
  NameBlock names;
  if (DIR* dir = opendir(parent.c_str())) {
    while (const dirent* entry = readdir(dir)) names.add(entry->d_name);
    closedir(dir);
  } else {
    names.add(name);
  }
  std::vector<ShortName> shorts = assign_short_names(names);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return std::string(shorts[i].view());
  return "";
}

// The specification a run without an argument shows in dir (CP437): C:, every directory from
// the root by its short name, and \*.*.
std::string specification_in(const std::string& dir) {
  std::filesystem::path parent = "/";
  std::string spec = "C:";
  for (const std::filesystem::path& component : std::filesystem::canonical(dir).relative_path()) {
    spec += "\\" + short_name_in(parent, component.string());
    parent /= component;
  }
  return spec + "\\*.*";
}

// The header row a specification (CP437) gives, as a terminal shows it: from column 0 the
// specification (its first 3 characters, "..." and its last 57 when it is longer than 63), over
// "Free:" at column 54 and the memory figure at 60 where it is shorter; then the date at 65 and
// the time at 74.
std::regex header_row(const std::string& spec) {
  std::string shown =
      spec.size() <= 63 ? spec : spec.substr(0, 3) + "..." + spec.substr(spec.size() - 57);
  auto literal = [](char c) {
    std::string cell = utf8_from_cp437(std::string(1, c));
    return std::strchr("\\^$.|?*+()[]{}", c) ? "\\" + cell : cell;
  };
  std::string pattern;
  for (char c : shown) pattern += literal(c);
  const std::string free_label = std::string(54, ' ') + "Free: ";
  for (size_t col = shown.size(); col < free_label.size(); ++col)
    pattern += literal(free_label[col]);
  if (shown.size() <= 60)
    pattern += R"((?:[ \d]{2}\d[kMGT] |\d{4}[kMGT]))";  // "%3u" and the unit, in 5 columns
  else
    pattern += "[ \\dkMGT]{" + std::to_string(65 - shown.size()) + "}";
  return std::regex(pattern + R"([ \d]\d-\d\d-\d\d [ \d]\d:\d\d[ap])");
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// A listing of more than one page, started in a window of its own and waiting at its first
// pause.
struct PausedListing {
  Fixture fixture;
  std::unique_ptr<Tmux> tmux;
  bool paused = false;
  PausedListing() {
    fixture.many_files(60);
    tmux = std::make_unique<Tmux>(80, 25, fixture.dir);
    start(*tmux, fixture);
    paused = tmux->wait_for_text("Press any key to continue");
  }
};

TEST_F(EndToEnd, ScreenInATerminal) {
  Fixture fixture;
  Tmux tmux(80, 25, fixture.dir);
  start(tmux, fixture);
  ASSERT_EQ(finish(fixture), "0\n");
  std::vector<std::string> text = tmux.text();
  std::vector<std::string> colours = tmux.attributes();
  ASSERT_GE(text.size(), 8u);
  // The specification names the directory listed, wherever the temporary directory is: by the
  // short names of every directory from the root.
  std::string spec = specification_in(fixture.dir);
  EXPECT_TRUE(std::regex_match(text[0], header_row(spec)))
      << text[0] << "\nfor " << utf8_from_cp437(spec);
  EXPECT_EQ(colours[0], listed::HEADER_ATTRIBUTES);
  for (size_t i = 0; i < listed::LISTING_TEXT.size(); ++i)
    EXPECT_EQ(text[i + 1], listed::LISTING_TEXT[i]);
  EXPECT_TRUE(std::regex_match(text[6], listed::SUMMARY)) << text[6];
  for (size_t i = 0; i < listed::LISTING_ATTRIBUTES.size(); ++i)
    EXPECT_EQ(colours[i + 1].substr(0, listed::LISTING_ATTRIBUTES[i].size()),
              listed::LISTING_ATTRIBUTES[i])
        << "row " << i + 1;
  // The shell's prompt came back on the row below the summary.
  EXPECT_EQ(text[7].substr(0, 1), "$");
  EXPECT_EQ(read_file(fixture.notes.path() + "/before"),
            read_file(fixture.notes.path() + "/after"));
}

// The names users type most: a file without an extension is that file (listed alone, the
// header naming it without "\*.*"), in any case; a name that names nothing is a directory
// that is not there.
TEST_F(EndToEnd, AFileWithoutAnExtensionIsThatFile) {
  Fixture fixture;
  fixture.tmp.file("listed/LICENSE", 1234);
  fixture.tmp.touch("listed/LICENSE", listed::STAMP);
  const std::string spec = specification_in(fixture.dir);
  const std::string named = spec.substr(0, spec.size() - 3) + "LICENSE";
  for (const char* argument : {"LICENSE", "license"}) {
    Tmux tmux(80, 25, fixture.dir);
    start(tmux, fixture, argument);
    ASSERT_EQ(finish(fixture), "0\n") << argument;
    std::vector<std::string> text = tmux.text();
    ASSERT_GE(text.size(), 3u);
    EXPECT_TRUE(std::regex_match(text[0], header_row(named))) << text[0];
    EXPECT_EQ(text[1].substr(0, 22), "LICENSE          1,234") << text[1];
    EXPECT_NE(text[2].find("1,234  in   1 Files."), std::string::npos) << text[2];
    std::remove((fixture.notes.path() + "/rc").c_str());
    std::remove((fixture.notes.path() + "/after").c_str());
  }
  Tmux tmux(80, 25, fixture.dir);
  start(tmux, fixture, "README");
  EXPECT_EQ(finish(fixture), "2\n");
  EXPECT_TRUE(
      std::regex_match(tmux.text()[0], header_row(spec.substr(0, spec.size() - 3) + "README\\*.*")))
      << tmux.text()[0];
}

TEST_F(EndToEnd, PagesAKeyAtATimeAndEscapeAborts) {
  PausedListing first;
  ASSERT_TRUE(first.paused);
  EXPECT_EQ(first.tmux->cursor(), std::make_pair(24, 25));
  first.tmux->send_keys("Down");  // an extended key: its scan code answers the next pause at once
  ASSERT_EQ(finish(first.fixture), "0\n");
  std::vector<std::string> text = first.tmux->text();
  EXPECT_NE(text[0].find("LISTED"), std::string::npos);
  EXPECT_EQ(text[1].substr(0, 12), "FILE41  .DAT");  // the second page starts where the first ended

  PausedListing second;
  ASSERT_TRUE(second.paused);
  second.tmux->send_keys("Escape");
  ASSERT_EQ(finish(second.fixture), "1\n");
  std::vector<std::string> aborted = second.tmux->text();
  bool saw_aborted = false;
  for (const std::string& row : aborted) saw_aborted |= row == "Aborted";
  EXPECT_TRUE(saw_aborted);
  for (const std::string& row : aborted) EXPECT_EQ(row.find("Bytes Used"), std::string::npos);
  const std::string& notes = second.fixture.notes.path();
  EXPECT_EQ(read_file(notes + "/before"), read_file(notes + "/after"));
}

TEST_F(EndToEnd, InterruptAtAPauseRestoresTheTerminal) {
  PausedListing paused;
  ASSERT_TRUE(paused.paused);
  Fixture& fixture = paused.fixture;
  Tmux& tmux = *paused.tmux;
  tmux.send_keys("C-c");
  // The shell drops the rest of its command line after an interrupt; ask it again.
  tmux.send_keys("echo $? > " + quote(fixture.notes.path() + "/rc") + "; stty -g > " +
                     quote(fixture.notes.path() + "/after"),
                 true);
  tmux.send_keys("Enter");
  EXPECT_EQ(finish(fixture), "130\n");
  EXPECT_EQ(read_file(fixture.notes.path() + "/before"),
            read_file(fixture.notes.path() + "/after"));
}

TEST(TextMode, PipeGivesLinesAndNeverWaits) {
  Fixture fixture;
  fixture.many_files(60);
  std::string command = "cd " + quote(fixture.dir) + " && TZ=UTC timeout 10 " + BINARY + " | cat";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\r'), std::string::npos);
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < out.size();) {
    size_t end = out.find('\n', pos);
    lines.push_back(out.substr(pos, end - pos));
    pos = end + 1;
  }
  listed::expect_paged_lines(lines);
}

// Each entry's time in the zone TZ names, by a zone file or by a rule string, in summer and in
// winter; a zone whose file the machine lacks is left out, and named in the test's record.
TEST(TextMode, EntryTimesInTheZoneTzNames) {
  TempDir dir;
  dir.file("summer.txt");
  dir.touch("summer.txt", 1625140800);  // 2021-07-01 12:00:00 UTC
  dir.file("winter.txt");
  dir.touch("winter.txt", 1610712000);  // 2021-01-15 12:00:00 UTC
  struct Row {
    const char* tz;
    const char* summer;
    const char* winter;
  };
  const Row rows[] = {
      {"UTC", " 7-01-21 12:00p", " 1-15-21 12:00p"},
      {"Europe/Berlin", " 7-01-21  2:00p", " 1-15-21  1:00p"},
      {"Australia/Lord_Howe", " 7-01-21 10:30p", " 1-15-21 11:00p"},
      {"America/St_Johns", " 7-01-21  9:30a", " 1-15-21  8:30a"},
      {"EST5EDT,M3.2.0,M11.1.0", " 7-01-21  8:00a", " 1-15-21  7:00a"},
      {"<+0530>-5:30", " 7-01-21  5:30p", " 1-15-21  5:30p"},
  };
  std::string missing;
  for (const Row& row : rows) {
    std::string tz = row.tz;
    if (tz.find(',') == std::string::npos && tz.find('<') == std::string::npos &&
        !std::filesystem::exists("/usr/share/zoneinfo/" + tz)) {
      missing += " " + tz;
      continue;
    }
    ShellResult run =
        run_shell("TZ=" + quote(tz) + " timeout 10 " + BINARY + " " + quote(dir.path()));
    ASSERT_EQ(run.status, 0) << run.err;
    std::smatch summer, winter;
    ASSERT_TRUE(std::regex_search(run.out, summer, std::regex("SUMMER  \\.TXT +0 (.{15})")))
        << run.out;
    ASSERT_TRUE(std::regex_search(run.out, winter, std::regex("WINTER  \\.TXT +0 (.{15})")))
        << run.out;
    EXPECT_EQ(summer[1], row.summer) << tz;
    EXPECT_EQ(winter[1], row.winter) << tz;
  }
  if (!missing.empty()) RecordProperty("zones without a file on this machine", missing);
}

}  // namespace
