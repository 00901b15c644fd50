// corvane.exe under Wine in a real terminal (tmux at 80x25), read back cell by cell and colour
// by colour, and in a pipe; the same fixture of 8.3 names as the POSIX build lists.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "shell_quote.h"
#include "windows_fixture.h"

namespace {

const std::string BINARY = CORVANE_BINARY;
constexpr int64_t STAMP = 981173100;  // 2001-02-03 04:05 UTC

// A directory whose names are 8.3 already, so no alias depends on the volume: subdirectories
// and files of several sizes, all last written at one moment.
struct Fixture {
  WindowsTempDir tmp;
  WindowsTempDir notes;  // where the shell notes the status and modes, away from what is listed
  std::wstring dir = tmp.at(L"LISTED");
  Fixture() {
    tmp.dir(L"LISTED");
    tmp.dir(L"LISTED\\DOCS");
    tmp.dir(L"LISTED\\SUB");
    tmp.file(L"LISTED\\MAKEFILE", 1234);
    tmp.file(L"LISTED\\README.TXT", 100000);
    tmp.file(L"LISTED\\A.C", 5);
    tmp.file(L"LISTED\\BIG.BIN", 5000000000);
    tmp.file(L"LISTED\\NOTES.TXT", 2000000);
    for (const wchar_t* name :
         {L"LISTED\\DOCS", L"LISTED\\SUB", L"LISTED\\MAKEFILE", L"LISTED\\README.TXT",
          L"LISTED\\A.C", L"LISTED\\BIG.BIN", L"LISTED\\NOTES.TXT", L"LISTED"})
      tmp.touch(name, STAMP);
    touch_parent();
  }
  void many_files(int count) const {
    for (int i = 0; i < count; ++i) {
      std::wstring name = L"LISTED\\FILE" + std::to_wstring(i) + L".DAT";
      tmp.file(name);
      tmp.touch(name, STAMP);
    }
    tmp.touch(L"LISTED", STAMP);
  }
  void touch_parent() const {
    HANDLE file = CreateFileW(tmp.path().c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    uint64_t ticks = (static_cast<uint64_t>(STAMP) + 11644473600ULL) * 10000000ULL;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
  }
  std::string note(const wchar_t* name) const { return unix_path(notes.at(name)); }
};

// The rows under the header as the POSIX build leaves them in tmux (capture-pane -e): every
// cell's character and colours.
const std::vector<std::string> LISTING_ROWS = {
    "\x1b[97m\x1b[40m.          \x1b[30m \x1b[97m <DIR>\x1b[30m     \x1b[33m 2-03-01  "
    "4:05a\x1b[30m \x1b[31m││\x1b[30m \x1b[96mBIG     .BIN\x1b[32m    4,768M\x1b[30m \x1b[33m "
    "2-03-01  4:05a",
    "\x1b[97m..         \x1b[30m \x1b[97m <DIR>\x1b[30m     \x1b[33m 2-03-01  4:05a\x1b[30m "
    "\x1b[31m││\x1b[30m \x1b[96mA       .C \x1b[30m \x1b[32m         5\x1b[30m \x1b[33m 2-03-01  "
    "4:05a",
    "\x1b[97mDOCS       \x1b[30m \x1b[97m <DIR>\x1b[30m     \x1b[33m 2-03-01  4:05a\x1b[30m "
    "\x1b[31m││\x1b[30m \x1b[96mNOTES   .TXT\x1b[32m 2,000,000\x1b[30m \x1b[33m 2-03-01  4:05a",
    "\x1b[97mSUB        \x1b[30m \x1b[97m <DIR>\x1b[30m     \x1b[33m 2-03-01  4:05a\x1b[30m "
    "\x1b[31m││\x1b[30m \x1b[96mREADME  .TXT\x1b[32m   100,000\x1b[30m \x1b[33m 2-03-01  4:05a",
    "\x1b[96mMAKEFILE   \x1b[30m \x1b[32m     1,234\x1b[30m \x1b[33m 2-03-01  4:05a\x1b[30m "
    "\x1b[31m││\x1b[30m",
};
const std::regex HEADER(R"(C:\\.*\\LISTED\\\*\.\* +Free: *\d+[kMGT] +\d+-\d\d-\d\d +\d+:\d\d[ap])");
const std::regex SUMMARY(
    R"(Bytes Used5002,101,239  in   9 Files\.    Bytes Free: *[\d,]+[KMGT]?  of *[\d,]+[KMGT]?)");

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
  // The window's rows, with colours when asked (capture-pane -e).
  std::vector<std::string> rows(bool colours, const WindowsTempDir& notes) const {
    std::wstring file = notes.at(L"screen");
    tmux(std::string("capture-pane -p ") + (colours ? "-e " : "") + "-t 0 > " +
         quote(unix_path(file)));
    std::vector<std::string> out;
    std::istringstream in(read_text(file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  bool wait_for_text(const std::string& wanted, const WindowsTempDir& notes) const {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(50)))
      for (const std::string& row : rows(false, notes))
        if (row.find(wanted) != std::string::npos) return true;
    return false;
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
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
    std::string text = read_text(notes.at(name));
    if (text.find('\n') != std::string::npos) return text;
  }
  return "";
}

// Runs corvane.exe in the window's shell, noting the terminal's modes before and after and the
// exit status.
void start(const WineTmux& tmux, const Fixture& fixture) {
  tmux.send("clear; stty -g > " + quote(fixture.note(L"before")) + "; " + CORVANE_WINE_RUN + " " +
                quote(BINARY) + "; echo $? > " + quote(fixture.note(L"rc")) + "; stty -g > " +
                quote(fixture.note(L"after")),
            true);
  tmux.send("Enter");
}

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
  ASSERT_EQ(wait_for_note(fixture.notes, L"rc"), "0\n");
  wait_for_note(fixture.notes, L"after");
  std::vector<std::string> text = tmux.rows(false, fixture.notes);
  std::vector<std::string> cells = tmux.rows(true, fixture.notes);
  ASSERT_GE(text.size(), 8u);
  EXPECT_TRUE(std::regex_search(text[0], HEADER)) << text[0];
  for (size_t i = 0; i < LISTING_ROWS.size(); ++i)
    EXPECT_EQ(cells[i + 1], LISTING_ROWS[i]) << "row " << i + 1;
  EXPECT_TRUE(std::regex_search(text[6], SUMMARY)) << text[6];
  EXPECT_EQ(text[7].substr(0, 1), "$");  // the prompt came back on the row below the summary
  EXPECT_EQ(read_text(fixture.notes.at(L"before")), read_text(fixture.notes.at(L"after")));
}

TEST_F(WineEndToEnd, EscapeAbortsAndControlCRestoresTheConsole) {
  {
    Fixture fixture;
    fixture.many_files(60);
    WineTmux tmux(unix_path(fixture.dir));
    start(tmux, fixture);
    ASSERT_TRUE(tmux.wait_for_text("Press any key to continue", fixture.notes));
    tmux.send("Escape");
    EXPECT_EQ(wait_for_note(fixture.notes, L"rc"), "1\n");
    wait_for_note(fixture.notes, L"after");
    bool aborted = false;
    for (const std::string& row : tmux.rows(false, fixture.notes)) aborted |= row == "Aborted";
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

// Runs corvane.exe in a directory with standard output a pipe; what it wrote.
std::string run_in_pipe(const std::wstring& dir, DWORD* status) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end, write_end;
  CreatePipe(&read_end, &write_end, &inherit, 0);
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  std::wstring program(BINARY.begin(), BINARY.end());
  std::wstring command = L"corvane";
  bool started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                dir.c_str(), &startup, &process);
  CloseHandle(write_end);
  CloseHandle(nul);
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (started && ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
    out.append(buffer, got);
  CloseHandle(read_end);
  *status = 0xFFFF;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return out;
}

TEST(WindowsTextMode, PipeGivesCrLfLinesAndNeverWaits) {
  Fixture fixture;
  fixture.many_files(60);
  DWORD status = 0;
  std::string out = run_in_pipe(fixture.dir, &status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < out.size();) {
    size_t end = out.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF";
    lines.push_back(out.substr(pos, end - pos));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos);
    pos = end + 2;
  }
  ASSERT_GE(lines.size(), 30u);
  EXPECT_EQ(lines[0], "Corvane Program 1.0");
  EXPECT_EQ(lines[1], "Sorting...");
  EXPECT_NE(lines[2].find("LISTED\\*.*"), std::string::npos);
  EXPECT_EQ(lines[3],
            ".            <DIR>      2-03-01  4:05a ││ FILE22  .DAT         0  2-03-01  4:05a");
  EXPECT_EQ(lines[26], "Press any key to continue");
  EXPECT_EQ(lines.back().substr(0, 11), "Bytes Used5");
  EXPECT_NE(lines.back().find(" 69 Files."), std::string::npos);
}

}  // namespace
