// corvane.exe under Wine in a real terminal (tmux at 80x25), read back cell by cell and colour
// by colour against the same expected screens as the POSIX build, with its scrollback and its
// console resized; and in a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

#include "cp437.h"
#include "eventually.h"
#include "expected_screens.h"
#include "long_paths.h"
#include "screen_legend.h"
#include "shell_quote.h"
#include "windows_fixture.h"

// The process list and the version resource, which need windows.h first.
#include <tlhelp32.h>
#include <winver.h>

namespace {

const std::string BINARY = CORVANE_BINARY;
// How long a wait for the window, a note or the console allows: under Wine every tmux command
// and every program starts a process slowly.
constexpr double WAIT_SECONDS = 30;

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The directory every build lists, under the short names the other builds list it by: names
// that are 8.3 already, so no alias depends on the volume, the hidden one hidden by its
// attribute; all last written at one moment.
struct Fixture {
  WindowsTempDir tmp;
  WindowsTempDir notes;  // where the shell notes the status and modes, away from what is listed
  std::wstring dir = tmp.at(L"LISTED");
  Fixture() {
    tmp.dir(L"LISTED");
    for (const listed::Entry& entry : listed::ENTRIES) {
      std::wstring name = L"LISTED\\" + wide(entry.short_name);
      if (entry.directory)
        tmp.dir(name);
      else
        tmp.file(name, entry.size);
      tmp.touch(name, listed::STAMP);
      if (entry.hidden) tmp.set_attributes(name, FILE_ATTRIBUTE_HIDDEN);
    }
    tmp.touch(L"LISTED", listed::STAMP);
    touch_parent();
  }
  void many_files(int count) const {
    for (int i = 0; i < count; ++i) {
      std::wstring name = L"LISTED\\FILE" + std::to_wstring(i) + L".DAT";
      tmp.file(name);
      tmp.touch(name, listed::STAMP);
    }
    tmp.touch(L"LISTED", listed::STAMP);
  }
  void touch_parent() const {
    HANDLE file = CreateFileW(tmp.path().c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    uint64_t ticks = (static_cast<uint64_t>(listed::STAMP) + 11644473600ULL) * 10000000ULL;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
  }
  std::string note(const wchar_t* name) const { return unix_path(notes.at(name)); }
};

// The header as far as the free memory: the directory listed, wherever the temporary directory
// is, by the short names of every directory from the root.
const std::regex HEADER_SPEC(R"(C:\\.*\\LISTED\\\*\.\* +)");

// A private tmux server with one window of 80x25 whose shell can start corvane.exe under Wine.
class WineTmux {
 public:
  explicit WineTmux(const std::string& dir)
      : socket_("corvane-wine-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(next_++)) {
    tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + quote(dir) + " " +
         quote("env -i PATH=/usr/bin:/bin HOME=/ TERM=screen LANG=C.UTF-8 TZ=UTC "
               "PS1='$ ' bash --norc --noprofile"));
    tmux("set-option -g status off");
  }
  ~WineTmux() { tmux("kill-server"); }

  void send(const std::string& keys, bool literal = false) const {
    tmux("send-keys -t 0 " + std::string(literal ? "-l " : "") + quote(keys));
  }
  // The window's rows as capture-pane gives them with flags (-e: with their colours; -S -: the
  // scrollback first).
  std::vector<std::string> capture(const std::string& flags, const WindowsTempDir& notes) const {
    std::wstring file = notes.at(L"screen");
    tmux("capture-pane -p " + flags + " -t 0 > " + quote(unix_path(file)));
    std::vector<std::string> out;
    std::istringstream in(read_text(file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The window's characters, row by row, without trailing blanks.
  std::vector<std::string> text(const WindowsTempDir& notes, const std::string& flags = "") const {
    std::vector<std::string> rows = capture(flags, notes);
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
  }
  // The window's colours, one legend letter a cell.
  std::vector<std::string> attributes(const WindowsTempDir& notes) const {
    std::vector<std::string> rows;
    int fg = -1, bg = -1;
    for (const std::string& styled : capture("-e", notes))
      rows.push_back(attribute_row(styled, fg, bg));
    return rows;
  }
  bool wait_for_text(const std::string& wanted, const WindowsTempDir& notes) const {
    return eventually(
        [&] {
          for (const std::string& row : text(notes))
            if (row.find(wanted) != std::string::npos) return true;
          return false;
        },
        WAIT_SECONDS);
  }

 private:
  void tmux(const std::string& args) const {
    run_host_shell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  static inline unsigned next_ = 0;
  std::string socket_;
};

// Waits for a note the shell writes once the program has ended; its text.
std::string wait_for_note(const WindowsTempDir& notes, const wchar_t* name) {
  std::string text;
  bool noted = eventually(
      [&] {
        text = read_text(notes.at(name));
        return text.find('\n') != std::string::npos;
      },
      WAIT_SECONDS);
  return noted ? text : "";
}

// Runs corvane.exe in the window's shell, with arguments, after a clear screen and what shell
// commands first write, noting the terminal's modes before and after and the exit status.
void start(const WineTmux& tmux, const Fixture& fixture, const std::string& arguments = "",
           const std::string& first = "", const std::string& program = BINARY) {
  tmux.send("clear; " + first + (first.empty() ? "" : "; ") + "stty -g > " +
                quote(fixture.note(L"before")) + "; " + CORVANE_WINE_RUN + " " + quote(program) +
                (arguments.empty() ? "" : " " + arguments) + "; echo $? > " +
                quote(fixture.note(L"rc")) + "; stty -g > " + quote(fixture.note(L"after")),
            true);
  tmux.send("Enter");
}

// What the program says on the bottom row while it waits before a console of its own closes.
const std::string CLOSING_PROMPT = "Press any key to close this window";

// The shell in the window is no Windows process: under Wine the program is alone on its
// console, as when Explorer starts it, and waits for a key once it is done. Presses the key.
void close_console(const WineTmux& tmux, const Fixture& fixture) {
  EXPECT_TRUE(tmux.wait_for_text(CLOSING_PROMPT, fixture.notes));
  tmux.send("Space");
}

// The shell command that writes lines EARLIER1 to EARLIER30, more than the window has rows.
const std::string EARLIER_LINES = "printf 'EARLIER%s\\n' $(seq 1 30)";

class WineEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (unix_path(L"C:\\").empty()) GTEST_SKIP() << "not running under Wine";
    if (run_host_shell("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(WineEndToEnd, SameCellsAndColoursAsThePosixBuild) {
  Fixture fixture;
  WineTmux tmux(unix_path(fixture.dir));
  start(tmux, fixture);
  close_console(tmux, fixture);
  ASSERT_EQ(wait_for_note(fixture.notes, L"rc"), "0\n");
  wait_for_note(fixture.notes, L"after");
  std::vector<std::string> text = tmux.text(fixture.notes);
  std::vector<std::string> colours = tmux.attributes(fixture.notes);
  ASSERT_GE(text.size(), 8u);
  ASSERT_GE(colours.size(), 7u);
  ASSERT_GT(text[0].size(), listed::FREE_COLUMN) << text[0];
  EXPECT_TRUE(std::regex_match(text[0].substr(0, listed::FREE_COLUMN), HEADER_SPEC)) << text[0];
  EXPECT_TRUE(std::regex_match(text[0].substr(listed::FREE_COLUMN), listed::HEADER_FIGURES))
      << text[0];
  EXPECT_EQ(colours[0], listed::HEADER_ATTRIBUTES);
  for (size_t i = 0; i < listed::LISTING_TEXT.size(); ++i)
    EXPECT_EQ(text[i + 1], listed::LISTING_TEXT[i]) << "row " << i + 1;
  EXPECT_TRUE(std::regex_match(text[6], listed::SUMMARY)) << text[6];
  for (size_t i = 0; i < listed::LISTING_ATTRIBUTES.size(); ++i)
    EXPECT_EQ(colours[i + 1].substr(0, listed::LISTING_ATTRIBUTES[i].size()),
              listed::LISTING_ATTRIBUTES[i])
        << "row " << i + 1;
  EXPECT_EQ(text[7].substr(0, 1), "$");  // the prompt came back on the row below the summary
  EXPECT_EQ(read_text(fixture.notes.at(L"before")), read_text(fixture.notes.at(L"after")));
}

TEST_F(WineEndToEnd, WhatTheConsoleShowedGoesUpIntoTheScrollback) {
  Fixture fixture;
  WineTmux tmux(unix_path(fixture.dir));
  start(tmux, fixture, "", EARLIER_LINES);
  close_console(tmux, fixture);
  ASSERT_EQ(wait_for_note(fixture.notes, L"rc"), "0\n");
  wait_for_note(fixture.notes, L"after");
  // Every line written before is still there, in order, above the listing; the listing is
  // drawn whole on the window's rows.
  std::vector<std::string> history = tmux.text(fixture.notes, "-S -");
  size_t header = history.size();
  for (size_t i = 0; i < history.size(); ++i)
    if (std::regex_match(history[i].substr(0, listed::FREE_COLUMN), HEADER_SPEC)) header = i;
  ASSERT_LT(header, history.size());
  size_t seen = 0;
  for (size_t i = 0; i < header; ++i)
    if (history[i] == "EARLIER" + std::to_string(seen + 1)) ++seen;
  EXPECT_EQ(seen, 30u);
  std::vector<std::string> text = tmux.text(fixture.notes);
  ASSERT_GE(text.size(), 7u);
  EXPECT_TRUE(std::regex_match(text[0].substr(0, listed::FREE_COLUMN), HEADER_SPEC)) << text[0];
  for (size_t i = 0; i < listed::LISTING_TEXT.size(); ++i)
    EXPECT_EQ(text[i + 1], listed::LISTING_TEXT[i]) << "row " << i + 1;
}

TEST_F(WineEndToEnd, RunsThatDrawNothingLeaveTheConsoleAsItWas) {
  struct Case {
    std::string arguments;
    std::string says;
    std::string status;
  };
  const Case cases[] = {
      {"--help", "Usage: corvane [OPTION] [ARGUMENT]", "0\n"},  // more rows than the window
      {"--version", "corvane " CORVANE_VERSION, "0\n"},
      {"--bogus", "corvane: unknown option '--bogus'", "2\n"},
  };
  for (const Case& c : cases) {
    Fixture fixture;
    WineTmux tmux(unix_path(fixture.dir));
    start(tmux, fixture, c.arguments, "printf 'EARLIER%s\\n' 1 2 3");
    close_console(tmux, fixture);
    ASSERT_EQ(wait_for_note(fixture.notes, L"rc"), c.status) << c.arguments;
    wait_for_note(fixture.notes, L"after");
    // The text follows what was there, in the window's rows or above them: nothing scrolled
    // away or painted over.
    std::vector<std::string> history = tmux.text(fixture.notes, "-S -");
    auto earlier = std::find(history.begin(), history.end(), "EARLIER1");
    ASSERT_GE(history.end() - earlier, 4) << c.arguments;
    EXPECT_EQ(earlier[1], "EARLIER2") << c.arguments;
    EXPECT_EQ(earlier[2], "EARLIER3") << c.arguments;
    EXPECT_EQ(earlier[3].substr(0, c.says.size()), c.says) << c.arguments;
  }
}

TEST_F(WineEndToEnd, EscapeAbortsAndControlCRestoresTheConsole) {
  {
    Fixture fixture;
    fixture.many_files(60);
    WineTmux tmux(unix_path(fixture.dir));
    start(tmux, fixture);
    ASSERT_TRUE(tmux.wait_for_text("Press any key to continue", fixture.notes));
    tmux.send("Escape");
    close_console(tmux, fixture);
    EXPECT_EQ(wait_for_note(fixture.notes, L"rc"), "1\n");
    wait_for_note(fixture.notes, L"after");
    bool aborted = false;
    for (const std::string& row : tmux.text(fixture.notes)) aborted |= row == "Aborted";
    EXPECT_TRUE(aborted);
    EXPECT_EQ(read_text(fixture.notes.at(L"before")), read_text(fixture.notes.at(L"after")));
  }
  Fixture fixture;
  fixture.many_files(60);
  WineTmux tmux(unix_path(fixture.dir));
  start(tmux, fixture);
  ASSERT_TRUE(tmux.wait_for_text("Press any key to continue", fixture.notes));
  tmux.send("C-c");
  // The console takes Ctrl+C as a key, not the shell as a signal: the program ends as Windows
  // ends one on Ctrl+C (STATUS_CONTROL_C_EXIT, of which the shell sees the low byte) and the
  // shell goes on with its command line.
  EXPECT_EQ(wait_for_note(fixture.notes, L"rc"), std::to_string(0xC000013A & 0xFF) + "\n");
  wait_for_note(fixture.notes, L"after");
  EXPECT_EQ(read_text(fixture.notes.at(L"before")), read_text(fixture.notes.at(L"after")));
}

TEST_F(WineEndToEnd, AloneOnItsConsoleItWaitsForAKeyBeforeTheWindowCloses) {
  // As when Explorer starts it: the listing, or "Aborted", stays readable until a key; then the
  // console is as it would have been without the wait.
  struct Case {
    int files;
    const char* status;
    const char* last_row;  // what the row above the shell's prompt holds in the end
  };
  const Case cases[] = {{0, "0\n", nullptr}, {60, "1\n", "Aborted"}};
  for (const Case& c : cases) {
    Fixture fixture;
    fixture.many_files(c.files);
    WineTmux tmux(unix_path(fixture.dir));
    start(tmux, fixture);
    if (c.files > 0) {
      ASSERT_TRUE(tmux.wait_for_text("Press any key to continue", fixture.notes));
      tmux.send("Escape");
    }
    ASSERT_TRUE(tmux.wait_for_text(CLOSING_PROMPT, fixture.notes)) << c.files;
    std::vector<std::string> waiting = tmux.text(fixture.notes);
    ASSERT_EQ(waiting.size(), 25u);
    EXPECT_EQ(waiting[24], CLOSING_PROMPT);
    EXPECT_EQ(read_text(fixture.notes.at(L"rc")), "") << "ended before the key";
    if (c.last_row) {
      EXPECT_EQ(waiting[23], c.last_row);
    } else {
      EXPECT_TRUE(std::regex_match(waiting[6], listed::SUMMARY)) << waiting[6];
    }
    tmux.send("Space");
    ASSERT_EQ(wait_for_note(fixture.notes, L"rc"), c.status);
    wait_for_note(fixture.notes, L"after");
    std::vector<std::string> text = tmux.text(fixture.notes);
    for (const std::string& row : text) EXPECT_EQ(row.find(CLOSING_PROMPT), std::string::npos);
    if (c.last_row) {
      auto row = std::find(text.begin(), text.end(), c.last_row);
      ASSERT_NE(row, text.end());
      EXPECT_EQ(row[1].substr(0, 1), "$");
    } else {
      EXPECT_EQ(text[7].substr(0, 1), "$");
    }
    EXPECT_EQ(read_text(fixture.notes.at(L"before")), read_text(fixture.notes.at(L"after")));
  }
}

TEST_F(WineEndToEnd, StartedFromCmdItEndsWithTheListing) {
  Fixture fixture;
  WineTmux tmux(unix_path(fixture.dir));
  const std::wstring program = windows_path(BINARY);
  start(tmux, fixture, "/c " + quote(std::string(program.begin(), program.end())), "", "cmd");
  ASSERT_EQ(wait_for_note(fixture.notes, L"rc"), "0\n");
  std::vector<std::string> text = tmux.text(fixture.notes);
  ASSERT_GE(text.size(), 8u);
  EXPECT_TRUE(std::regex_match(text[6], listed::SUMMARY)) << text[6];
  for (const std::string& row : text) EXPECT_EQ(row.find(CLOSING_PROMPT), std::string::npos);
}

// The console of a running program, attached to for as long as this lives: the test process
// has no console of its own under ctest, so it can take another's.
class AttachedConsole {
 public:
  // Attaches to the console of the running process of that program file name.
  explicit AttachedConsole(const std::wstring& program) {
    DWORD pid = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && pid == 0;
         more = Process32NextW(snapshot, &entry))
      if (_wcsicmp(entry.szExeFile, program.c_str()) == 0) pid = entry.th32ProcessID;
    CloseHandle(snapshot);
    FreeConsole();
    if (pid == 0 || !AttachConsole(pid)) return;
    output_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~AttachedConsole() {
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
    FreeConsole();
  }
  AttachedConsole(const AttachedConsole&) = delete;
  AttachedConsole& operator=(const AttachedConsole&) = delete;

  HANDLE output() const { return output_; }
  // Puts a key's press and release in the console's input, as the console would for a key.
  bool press(WORD vk, wchar_t ch, DWORD state) const {
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return false;
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; ++i) {
      records[i].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      key.bKeyDown = i == 0;
      key.wRepeatCount = 1;
      key.wVirtualKeyCode = vk;
      key.uChar.UnicodeChar = ch;
      key.dwControlKeyState = state;
    }
    DWORD written = 0;
    const bool pressed = WriteConsoleInputW(input, records, 2, &written) && written == 2;
    CloseHandle(input);
    return pressed;
  }
  // The buffer's cells, a row of characters and a row of attribute letters for each row.
  std::vector<std::wstring> cells() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return {};
    std::vector<CHAR_INFO> read(size_t(info.dwSize.X) * info.dwSize.Y);
    SMALL_RECT region{0, 0, static_cast<SHORT>(info.dwSize.X - 1),
                      static_cast<SHORT>(info.dwSize.Y - 1)};
    if (!ReadConsoleOutputW(output_, read.data(), info.dwSize, COORD{0, 0}, &region)) return {};
    std::vector<std::wstring> rows;
    for (int r = 0; r < info.dwSize.Y; ++r) {
      std::wstring text, colours;
      for (int c = 0; c < info.dwSize.X; ++c) {
        const CHAR_INFO& cell = read[size_t(r) * info.dwSize.X + c];
        text += cell.Char.UnicodeChar;
        colours += static_cast<wchar_t>(attribute_letter(static_cast<uint8_t>(cell.Attributes)));
      }
      rows.push_back(text);
      rows.push_back(colours);
    }
    return rows;
  }

 private:
  HANDLE output_ = INVALID_HANDLE_VALUE;
};

// The part of cells (as AttachedConsole::cells gives them) of rows and columns from a top row.
std::vector<std::wstring> part(const std::vector<std::wstring>& cells, int top, int rows,
                               int cols) {
  std::vector<std::wstring> out;
  for (int r = top; r < top + rows && 2 * r + 1 < int(cells.size()); ++r) {
    out.push_back(cells[2 * r].substr(0, cols));
    out.push_back(cells[2 * r + 1].substr(0, cols));
  }
  return out;
}

// Whether this process has a console of its own; the tests that take the program's console must
// have none.
bool has_own_console() {
  HANDLE own = CreateFileW(L"CONOUT$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (own == INVALID_HANDLE_VALUE) return false;
  CloseHandle(own);
  return true;
}

// The name of a copy of the program that its process is found by: the stem and this process's
// id, so that runs side by side find their own.
std::wstring copy_name(std::wstring_view stem) {
  return std::wstring(stem) + std::to_wstring(GetCurrentProcessId()) + L".EXE";
}

// Starts a copy of the program (named by copy_name) in the fixture's directory and waits for its
// first pause; the copy's name, to attach to its console by, or empty (with the failure said).
std::wstring start_paused_copy(const Fixture& fixture, const WineTmux& tmux,
                               std::wstring_view stem) {
  const std::wstring name = copy_name(stem);
  const std::wstring program = fixture.notes.at(name);
  if (!CopyFileW(wide(BINARY).c_str(), program.c_str(), TRUE)) {
    ADD_FAILURE() << "the program could not be copied";
    return L"";
  }
  start(tmux, fixture, "", "", unix_path(program));
  if (!tmux.wait_for_text("Press any key to continue", fixture.notes)) {
    ADD_FAILURE() << "the copy never paused";
    return L"";
  }
  return name;
}

// Waits until the console's cells are as wanted; whether they came to be.
bool wait_for_cells(const AttachedConsole& console, const std::vector<std::wstring>& wanted) {
  return eventually([&] { return console.cells() == wanted; }, WAIT_SECONDS);
}

TEST_F(WineEndToEnd, ConsoleWindowResizesRepaintTheScreenToFit) {
  if (has_own_console())
    GTEST_SKIP() << "the test takes the program's console and must have none of its own";
  Fixture fixture;
  fixture.many_files(60);
  WineTmux tmux(unix_path(fixture.dir));
  const std::wstring name = start_paused_copy(fixture, tmux, L"CVRESIZE");
  ASSERT_FALSE(name.empty());
  {
    AttachedConsole console(name);
    ASSERT_NE(console.output(), INVALID_HANDLE_VALUE);
    const std::vector<std::wstring> page = console.cells();
    ASSERT_EQ(page.size(), 50u);
    // A change of the buffer's size may move what it holds: the screen is drawn again in full,
    // even at the same size.
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleOutputCharacterW(console.output(), L"MOVED", 5, COORD{0, 3}, &written));
    ASSERT_TRUE(SetConsoleScreenBufferSize(console.output(), COORD{80, 25}));
    EXPECT_TRUE(wait_for_cells(console, page)) << "a buffer size event";
    // Smaller than the screen, the window shows the part that holds the cursor (the bottom row,
    // column 25): the screen's rows 10 to 24, from its left. The rows of the buffer the screen
    // left are blank, so that nothing of the page drawn before stays under what is drawn next.
    SMALL_RECT short_window{0, 0, 79, 14};
    ASSERT_TRUE(SetConsoleWindowInfo(console.output(), TRUE, &short_window));  // no event
    EXPECT_TRUE(wait_for_cells(console,
                               [&] {
                                 std::vector<std::wstring> wanted = part(page, 10, 15, 80);
                                 for (int row = 15; row < 25; ++row) {
                                   wanted.push_back(std::wstring(80, L' '));
                                   wanted.push_back(std::wstring(80, L'.'));
                                 }
                                 return wanted;
                               }()))
        << "a shorter window";
    SMALL_RECT narrow_window{0, 0, 59, 14};
    ASSERT_TRUE(SetConsoleWindowInfo(console.output(), TRUE, &narrow_window));
    ASSERT_TRUE(SetConsoleScreenBufferSize(console.output(), COORD{60, 15}));
    EXPECT_TRUE(wait_for_cells(console, part(page, 10, 15, 60))) << "a smaller buffer";
    ASSERT_TRUE(SetConsoleScreenBufferSize(console.output(), COORD{80, 25}));
    SMALL_RECT whole_window{0, 0, 79, 24};
    ASSERT_TRUE(SetConsoleWindowInfo(console.output(), TRUE, &whole_window));
    EXPECT_TRUE(wait_for_cells(console, page)) << "the window as it was";
  }
  tmux.send("Escape");
  close_console(tmux, fixture);
  EXPECT_EQ(wait_for_note(fixture.notes, L"rc"), "1\n");
}

TEST_F(WineEndToEnd, ControlCOrBreakDuringASlowReadLeavesThePromptALineOfItsOwn) {
#ifndef CORVANE_SLOW_STAT_SHIM
  GTEST_SKIP() << "no C compiler of the host made the slow file system";
#else
  if (has_own_console())
    GTEST_SKIP() << "the test takes the program's console and must have none of its own";
  // Ctrl+C as the console's signal; Ctrl+Break as a key alone, as some consoles give it, which
  // no pause is there to read.
  for (const bool as_key : {false, true}) {
    SCOPED_TRACE(as_key ? "Ctrl+Break as a key" : "Ctrl+C");
    // 10,000 entries, each of whose metadata Wine reads in a millisecond: some seconds of
    // "Reading...", long enough to press the key while the count shows.
    Fixture fixture;
    ASSERT_EQ(run_host_shell("cd " + quote(unix_path(fixture.dir)) +
                             " && seq 10000 | sed 's/.*/F&.DAT/' | xargs touch"),
              0);
    const std::wstring name = copy_name(L"CVSLOW");
    const std::wstring program = fixture.notes.at(name);
    ASSERT_TRUE(CopyFileW(wide(BINARY).c_str(), program.c_str(), TRUE));
    WineTmux tmux(unix_path(fixture.dir));
    start(tmux, fixture, "",
          "export LD_PRELOAD=" + quote(CORVANE_SLOW_STAT_SHIM) + " SLOW_STAT_US=1000",
          unix_path(program));
    ASSERT_TRUE(tmux.wait_for_text("Reading... ", fixture.notes));
    if (as_key) {
      AttachedConsole console(name);
      ASSERT_NE(console.output(), INVALID_HANDLE_VALUE);
      ASSERT_TRUE(console.press(VK_CANCEL, 0, 0));
    } else {
      tmux.send("C-c");
    }
    EXPECT_EQ(wait_for_note(fixture.notes, L"rc"), std::to_string(0xC000013A & 0xFF) + "\n");
    wait_for_note(fixture.notes, L"after");
    // The title, the count where the cursor was (and the ^C of a terminal that echoes it), and
    // the shell's prompt on the row below.
    const std::regex count(R"(Reading\.\.\. [0-9,]+(\^C)?)");
    bool prompt_below = false;
    EXPECT_TRUE(eventually(
        [&] {
          std::vector<std::string> text = tmux.text(fixture.notes);
          for (size_t row = 1; row + 1 < text.size(); ++row)
            if (std::regex_match(text[row], count) && text[row - 1] == "Corvane Program 1.0")
              prompt_below = text[row + 1].starts_with("$");
          return prompt_below;
        },
        WAIT_SECONDS));
    if (!prompt_below) {
      std::string screen;
      for (const std::string& row : tmux.text(fixture.notes)) screen += row + "\n";
      ADD_FAILURE() << screen;
    }
    EXPECT_EQ(read_text(fixture.notes.at(L"before")), read_text(fixture.notes.at(L"after")));
  }
#endif
}

TEST_F(WineEndToEnd, ControlBreakAsAKeyEndsTheProgramAsControlCDoes) {
  if (has_own_console())
    GTEST_SKIP() << "the test takes the program's console and must have none of its own";
  Fixture fixture;
  fixture.many_files(60);
  WineTmux tmux(unix_path(fixture.dir));
  const std::wstring name = start_paused_copy(fixture, tmux, L"CVBREAK");
  ASSERT_FALSE(name.empty());
  {
    // Some consoles hand Ctrl+Break over as this key alone, with no control event; with the
    // Ctrl flag, Wine's console would signal the event itself.
    AttachedConsole console(name);
    ASSERT_NE(console.output(), INVALID_HANDLE_VALUE);
    ASSERT_TRUE(console.press(VK_CANCEL, 0, 0));
  }
  EXPECT_EQ(wait_for_note(fixture.notes, L"rc"), std::to_string(0xC000013A & 0xFF) + "\n");
  wait_for_note(fixture.notes, L"after");
  EXPECT_EQ(read_text(fixture.notes.at(L"before")), read_text(fixture.notes.at(L"after")));
}

// What a run of corvane.exe wrote and how it ended.
struct Outcome {
  std::string out;  // standard output
  std::string err;  // standard error
  DWORD status = 0xFFFF;
};

// Runs corvane.exe in a directory, with a command line's arguments (as typed in cmd), standard
// output a pipe and standard error a file: with no console when code_page is 0, else in a
// console of its own whose output code page cmd's chcp sets first, as a user would; with the
// pipe's reading end closed before anything is read when close_output.
Outcome run_corvane(const std::wstring& dir, const std::wstring& arguments, UINT code_page,
                    bool close_output = false) {
  Outcome run;
  WindowsTempDir place;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return run;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  const std::wstring err_file = place.at(L"err");
  HANDLE err = CreateFileW(err_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  HANDLE nul =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = write_end;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring program = windows_path(BINARY);
  std::wstring command = L"corvane" + (arguments.empty() ? L"" : L" " + arguments);
  DWORD flags = DETACHED_PROCESS;
  if (code_page != 0) {
    command = L"cmd /c chcp " + std::to_wstring(code_page) + L" >nul & \"" + program + L"\"" +
              (arguments.empty() ? L"" : L" " + arguments);
    flags = CREATE_NO_WINDOW;
  }
  bool started = CreateProcessW(code_page != 0 ? nullptr : program.c_str(), command.data(), nullptr,
                                nullptr, TRUE, flags, nullptr, dir.c_str(), &startup, &process);
  CloseHandle(write_end);
  CloseHandle(err);
  CloseHandle(nul);
  if (close_output) CloseHandle(read_end);
  char buffer[4096];
  DWORD got = 0;
  while (started && !close_output && ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) &&
         got > 0)
    run.out.append(buffer, got);
  if (!close_output) CloseHandle(read_end);
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  run.err = read_text(err_file);
  return run;
}

// A run's output as lines, each ended by CR LF.
std::vector<std::string> crlf_lines(const std::string& out) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < out.size();) {
    size_t end = out.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << out.substr(pos);
      break;
    }
    lines.push_back(out.substr(pos, end - pos));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos);
    pos = end + 2;
  }
  return lines;
}

TEST(WindowsTextMode, PipeGivesCrLfLinesAndNeverWaits) {
  Fixture fixture;
  fixture.many_files(60);
  Outcome run = run_corvane(fixture.dir, L"", CP_UTF8);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  listed::expect_paged_lines(crlf_lines(run.out));
}

// The lines of a run, each cut where the free memory or space begins, which change from run to
// run.
std::vector<std::string> steady_lines(const std::string& out) {
  std::vector<std::string> lines = crlf_lines(out);
  for (std::string& line : lines) line = line.substr(0, line.find("Free:"));
  return lines;
}

TEST(WindowsTextMode, WrittenInTheCodePageThatWillShowIt) {
  WindowsTempDir tmp;
  tmp.dir(L"Caf\u00e9");
  tmp.file(L"Caf\u00e9\\FILE.TXT");
  struct Case {
    UINT code_page;
    std::string e_acute;  // the header's CP437 0x82, as the argument's last letter
    std::string divider;
  };
  const Case cases[] = {
      {437, "\x82", "\xb3\xb3"}, {CP_UTF8, "\xc3\xa9", "\xe2\x94\x82\xe2\x94\x82"},
      {866, "e", "\xb3\xb3"},  // Cyrillic: the same box drawing, no letter with an accent
      {1252, "\xe9", "||"},    // Western: the letter, no box drawing
      {932, "e", "||"},        // Japanese: both only in two bytes, which take two columns
  };
  for (const Case& c : cases) {
    Outcome run = run_corvane(tmp.path(), L"Caf\u00e9", c.code_page);
    EXPECT_EQ(run.status, 0u) << c.code_page;
    EXPECT_EQ(run.err, "") << c.code_page;
    EXPECT_NE(run.out.find("\\CAF" + c.e_acute + "\\*.*"), std::string::npos) << c.code_page << "\n"
                                                                              << run.out;
    EXPECT_NE(run.out.find(c.divider), std::string::npos) << c.code_page << "\n" << run.out;
    if (c.code_page != CP_UTF8) {
      for (const std::string& line : crlf_lines(run.out))
        EXPECT_LE(line.size(), 80u) << c.code_page << ": " << line;
    }
  }
  // Without a console, in the OEM code page.
  EXPECT_EQ(steady_lines(run_corvane(tmp.path(), L"Caf\u00e9", 0).out),
            steady_lines(run_corvane(tmp.path(), L"Caf\u00e9", GetOEMCP()).out));
}

TEST(WindowsTextMode, AReaderThatGoesAwayEndsTheRunWithoutAMessage) {
  Fixture fixture;
  fixture.many_files(60);
  Outcome run = run_corvane(fixture.dir, L"", 0, true);
  EXPECT_EQ(run.status, 1u);
  EXPECT_EQ(run.err, "");
}

TEST(WindowsTextMode, NamesOutsideCodePage437OnTheCommandLine) {
  WindowsTempDir tmp;
  tmp.dir(L"\u0424\u043e\u0442\u043e");  // Фото
  tmp.file(L"\u0424\u043e\u0442\u043e\\INSIDE.TXT");
  tmp.file(L"\u65e5\u672c\u8a9e.md", 42);  // 日本語.md
  for (const wchar_t* argument : {L"\u0424\u043e\u0442\u043e", L"\u0444\u043e\u0442\u043e"}) {
    Outcome run = run_corvane(tmp.path(), argument, CP_UTF8);
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\\____\\*.*"), std::string::npos) << run.out;  // the CP437 form
    EXPECT_NE(run.out.find("INSIDE  .TXT"), std::string::npos) << run.out;
  }
  Outcome file = run_corvane(tmp.path(), L"\u65e5\u672c\u8a9e.md", CP_UTF8);
  EXPECT_EQ(file.status, 0u);
  EXPECT_EQ(file.err, "");
  EXPECT_NE(file.out.find("in   1 Files."), std::string::npos) << file.out;
  Outcome missing = run_corvane(tmp.path(), L"\u0424\u043e\u0442\u043e\u0437", CP_UTF8);
  EXPECT_EQ(missing.status, 2u);
  EXPECT_NE(missing.err.find("\\_____\\: no such directory"), std::string::npos) << missing.err;
}

TEST(WindowsTextMode, TheHeaderNamesTheDirectoryListed) {
  // Two names Wine gives one short name (by a hash of each): started in either, the header
  // names it so that the name, typed, lists that directory and not the other.
  WindowsTempDir tmp;
  for (const wchar_t* number : {L"1083", L"1923"}) {
    tmp.dir(std::wstring(L"project folder ") + number);
    tmp.file(std::wstring(L"project folder ") + number + L"\\IN" + number + L".TXT");
  }
  std::set<std::string> headers;
  for (const char* number : {"1083", "1923"}) {
    const std::string marker = std::string("IN") + number + "  .TXT";
    Outcome here = run_corvane(tmp.at(L"project folder " + wide(number)), L"", CP_UTF8);
    ASSERT_EQ(here.status, 0u) << here.err;
    ASSERT_NE(here.out.find(marker), std::string::npos) << here.out;
    std::vector<std::string> lines = crlf_lines(here.out);
    ASSERT_GE(lines.size(), 3u);
    const std::string spec = lines[2].substr(0, lines[2].find(' '));
    headers.insert(spec);
    Outcome typed = run_corvane(tmp.path(), wide(spec), CP_UTF8);
    EXPECT_EQ(typed.status, 0u) << spec << "\n" << typed.err;
    EXPECT_NE(typed.out.find(marker), std::string::npos) << spec << "\n" << typed.out;
  }
  EXPECT_EQ(headers.size(), 2u);
}

TEST(WindowsTextMode, HelpAndHintsForCmdAndPowerShell) {
  WindowsTempDir tmp;
  tmp.dir(L"My Documents");
  tmp.file(L"My Documents\\LETTER.TXT");
  // /? and -? as Windows programs take them; no name holds '?'.
  for (const wchar_t* option : {L"--help", L"/?", L"-?"}) {
    Outcome help = run_corvane(tmp.path(), option, CP_UTF8);
    EXPECT_EQ(help.status, 0u) << help.err;
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("corvane \"My Documents\""), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("corvane C:\\Windows\\*.EXE"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find('\''), std::string::npos) << help.out;
  }
  // As the help says, in cmd: a name with spaces in double quotes; unquoted, it is two
  // arguments, and the line about the second says how to quote it.
  Outcome quoted = run_corvane(tmp.path(), L"\"My Documents\"", CP_UTF8);
  EXPECT_EQ(quoted.status, 0u);
  EXPECT_EQ(quoted.err, "");
  EXPECT_NE(quoted.out.find("LETTER  .TXT"), std::string::npos) << quoted.out;
  Outcome split = run_corvane(tmp.path(), L"My Documents", CP_UTF8);
  EXPECT_EQ(split.status, 2u);
  EXPECT_NE(split.err.find("1 further argument ignored (corvane lists one name or pattern; quote "
                           "a name with spaces: corvane \"My Documents\")"),
            std::string::npos)
      << split.err;
  // dir's switches are not corvane's: alone, refused with nothing listed; after the name, the
  // name is listed and the line about the switch says so.
  Outcome paged = run_corvane(tmp.path(), L"/p", CP_UTF8);
  EXPECT_EQ(paged.status, 2u);
  EXPECT_EQ(paged.out, "");
  EXPECT_NE(paged.err.find("corvane: unknown switch '/p' (corvane takes no switches; /? gives its "
                           "help; \\p names a folder)"),
            std::string::npos)
      << paged.err;
  Outcome wide_listing = run_corvane(tmp.path(), L"\"My Documents\" /w", CP_UTF8);
  EXPECT_EQ(wide_listing.status, 0u);
  EXPECT_NE(wide_listing.out.find("LETTER  .TXT"), std::string::npos) << wide_listing.out;
  EXPECT_NE(wide_listing.err.find("1 further argument ignored (corvane takes no switches; /? "
                                  "gives its help)"),
            std::string::npos)
      << wide_listing.err;
}

// Paths as Windows users paste them: in the extended and device forms, a network path, longer
// than 259 characters, with the trailing spaces and dots Windows' own path handling drops.
TEST(WindowsTextMode, PathsWindowsUsersPaste) {
  WindowsTempDir tmp;
  tmp.dir(L"My Documents");
  tmp.file(L"My Documents\\LETTER.TXT");
  std::wstring deep = tmp.path();
  for (wchar_t c : {L'a', L'b', L'c'}) {
    deep += L"\\" + std::wstring(100, c);
    ASSERT_TRUE(CreateDirectoryW(extended_path(deep).c_str(), nullptr));
  }
  HANDLE file = CreateFileW(extended_path(deep + L"\\DEEP.TXT").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  ASSERT_GT(deep.size(), 259u);
  const std::wstring documents = tmp.at(L"My Documents");
  const std::pair<std::wstring, const char*> listed[] = {
      {L"\"\\\\?\\" + documents + L"\"", "LETTER  .TXT"},
      {L"\"\\\\.\\" + documents + L"\"", "LETTER  .TXT"},
      {L"\"My Documents \"", "LETTER  .TXT"},
      {L"\"My Documents.\"", "LETTER  .TXT"},
      {L"\"" + deep + L"\"", "DEEP    .TXT"},
  };
  for (const auto& [arguments, name] : listed) {
    Outcome run = run_corvane(tmp.path(), arguments, 0);
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_NE(run.out.find(name), std::string::npos) << run.out;
  }
  Outcome network = run_corvane(tmp.path(), L"\\\\server\\share\\dir", 0);
  EXPECT_EQ(network.status, 2u);
  EXPECT_NE(network.err.find("network path"), std::string::npos) << network.err;
  EXPECT_NE(network.err.find("map the share to a drive letter"), std::string::npos) << network.err;
  EXPECT_EQ(network.out, "");
}

// A final component without a dot that names a file is that file, however it is typed: listed
// alone, status 0, the header naming it rather than a directory's "*.*".
TEST(WindowsTextMode, AFileWithoutAnExtensionIsThatFile) {
  WindowsTempDir tmp;
  tmp.file(L"LICENSE", 1234);
  tmp.dir(L"etc");
  tmp.file(L"etc\\hosts", 56);
  const std::pair<std::wstring, const char*> listed[] = {
      {L"LICENSE", "LICENSE          1,234"},
      {L"license", "LICENSE          1,234"},
      {L"LICENSE.", "LICENSE          1,234"},  // trailing dots dropped first
      {L"etc\\hosts", "HOSTS               56"},
      {L"\"" + tmp.at(L"etc\\hosts") + L"\"", "HOSTS               56"},
  };
  for (const auto& [arguments, row] : listed) {
    Outcome run = run_corvane(tmp.path(), arguments, 437);
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = crlf_lines(run.out);
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[2].find("*.*"), std::string::npos) << lines[2];
    EXPECT_TRUE(lines[3].starts_with(row)) << lines[3];
  }
  Outcome none = run_corvane(tmp.path(), L"README", 437);
  EXPECT_EQ(none.status, 2u);
  EXPECT_NE(none.err.find("no such directory"), std::string::npos) << none.err;
}

// The example commands of the Windows README's section on cmd: its indented lines that start
// with "corvane ", without what they say of themselves.
std::vector<std::string> readme_examples() {
  std::string all = read_text(windows_path(CORVANE_WINDOWS_README));
  size_t start = all.find("Running it from cmd");
  size_t end = all.find("Running it from PowerShell", start);
  std::vector<std::string> examples;
  std::istringstream lines(all.substr(start, end - start));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("    corvane ")) continue;
    line = line.substr(4, line.find("  ", 4) - 4);
    examples.push_back(line.substr(0, line.find_last_not_of(" \r") + 1));
  }
  return examples;
}

TEST(WindowsReadme, EachExampleRunInCmdListsWhatItSays) {
  std::vector<std::string> examples = readme_examples();
  ASSERT_GE(examples.size(), 8u);
  // A machine like the one the examples describe; its C:\ is the fixture's.
  WindowsTempDir tmp;
  for (const wchar_t* dir :
       {L"Users", L"Users\\Alice", L"Users\\Alice\\My Documents",
        L"Users\\Alice\\My Documents\\Letters", L"Users\\Alice\\notes.d",
        L"Users\\Alice\\my notes.d", L"Windows", L"Program Files", L"Program Files\\Common Files"})
    tmp.dir(dir);
  for (const wchar_t* file :
       {L"Users\\Alice\\Makefile", L"Users\\Alice\\My Documents\\Tax return 2025.pdf",
        L"Users\\Alice\\My Documents\\Letters\\TO-BOB.TXT", L"Users\\Alice\\notes.d\\TODO.TXT",
        L"Users\\Alice\\my notes.d\\PLAN.TXT", L"Windows\\win.ini", L"Windows\\NOTEPAD.EXE",
        L"Program Files\\Common Files\\A.DLL"})
    tmp.file(file);
  for (std::string command : examples) {
    std::string arguments = command.substr(std::string("corvane").size());
    size_t drive = arguments.find("C:\\");
    if (drive != std::string::npos)
      arguments.replace(drive, 3, std::string(tmp.path().begin(), tmp.path().end()) + "\\");
    Outcome run = run_corvane(tmp.at(L"Users\\Alice"), wide(arguments), CP_UTF8);
    EXPECT_EQ(run.status, 0u) << command << "\n" << run.err;
    EXPECT_EQ(run.err, "") << command;
    EXPECT_EQ(run.out.find(" in   0 Files."), std::string::npos) << command << "\n" << run.out;
  }
}

// A string of the program's version resource, in US English and UTF-16 as it is written; empty
// where there is none.
std::wstring version_string(const std::vector<char>& info, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(WindowsProgram, CarriesItsVersionAndAManifestForExplorerAndTheLoader) {
  const std::wstring program = windows_path(BINARY);
  DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(CORVANE_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(version_string(info, L"FileVersion"), wide(CORVANE_VERSION));
  EXPECT_EQ(version_string(info, L"ProductVersion"), wide(CORVANE_VERSION));
  EXPECT_EQ(version_string(info, L"ProductName"), L"Corvane");
  EXPECT_EQ(version_string(info, L"OriginalFilename"), L"corvane.exe");
  EXPECT_NE(version_string(info, L"FileDescription"), L"");
  // The copyright --version gives.
  WindowsTempDir tmp;
  std::vector<std::string> version = crlf_lines(run_corvane(tmp.path(), L"--version", 0).out);
  ASSERT_GE(version.size(), 2u);
  EXPECT_EQ(version_string(info, L"LegalCopyright"), wide(version[1]));

  HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr) << "no application manifest";
  std::string manifest(static_cast<const char*>(LockResource(LoadResource(image, found))),
                       SizeofResource(image, found));
  FreeLibrary(image);
  // Paths past 260 characters where the system allows them, and the versions it runs on as
  // they are, from Windows 7 to 10 and 11.
  EXPECT_TRUE(std::regex_search(manifest, std::regex(R"(<longPathAware[^>]*>\s*true\s*<)")))
      << manifest;
  for (const char* windows :
       {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
        "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"{") + windows + "}\"/>"),
              std::string::npos)
        << windows << "\n"
        << manifest;
}

}  // namespace
