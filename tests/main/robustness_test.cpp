// Adversarial runs of the built program: hostile names and arguments, broken file systems,
// closed and dead outputs and terminals, signals. Fixtures are made by each test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cp437.h"
#include "eventually.h"
#include "pty_run.h"
#include "short_names.h"
#include "temp_dir.h"
#include "tmux.h"

namespace {

const std::string BINARY = CORVANE_BINARY;
const std::vector<std::string> TERMINAL_ENV = {"TERM=xterm", "LANG=C.UTF-8", "TZ=UTC",
                                               "PATH=/usr/bin:/bin"};

// The entry lines of a listing written as text: every line that holds the column divider.
std::vector<std::string> entry_names(const std::string& text) {
  std::vector<std::string> names;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    size_t divider = line.find("\u2502\u2502");
    if (divider != 39) continue;
    names.push_back(line.substr(0, 12));
    if (line.size() > divider + 7) names.push_back(line.substr(divider + 7, 12));
  }
  return names;
}

// "NAME    .EXT" back to "NAME.EXT".
std::string short_name_of(std::string text) {
  std::string base = text.substr(0, 8), ext = text.size() > 8 ? text.substr(8) : "";
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') + 1);
  return base + ext;
}

int exit_code(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const std::string AS_NOBODY = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// Runs in a tmux window; skipped where tmux is not installed.
class RobustnessInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// Runs as an unprivileged user, on fixtures under parent; skipped where that user cannot reach
// the temporary directory.
class RobustnessUnprivileged : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
    if (parent.empty()) GTEST_SKIP() << "an unprivileged user cannot reach the temporary directory";
  }
  const std::string parent = unprivileged_parent();
};

// A tmpfs where there is one (sparse files of any size, a million entries made quickly), else
// the temporary directory.
std::string tmpfs_or_temp() {
  return access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                       : std::filesystem::temp_directory_path().string();
}

// Names that reach the screen.
std::vector<std::string> hostile_names() {
  // Strings are split where a hexadecimal escape would swallow what follows.
  // clang-format off
  return {
      "\x1b[31mred",       "\x1b]0;title\x07", "\x1b[2J\x1b[H", "cr\rname",  "bs\bname",
      "tab\tname",         "vt\vname",         "new\nline",      "c1\x9b" "2J", "utf8c1\xc2\x9b" "2J",
      "bad\xff\xfeutf8",   "bidi\xe2\x80\xae" "evil", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
      "e\xcc\x81" "combining", std::string(255, 'x'), "...", ". .", " ", "*", "?", "\\", ":",
      "del\x7fname",
  };
  // clang-format on
}

TEST(Robustness, HostileNamesNeverDriveTheTerminal) {
  TempDir tmp;
  const std::vector<std::string> names = hostile_names();
  for (const std::string& name : names) tmp.file(name);

  ShellResult text = run_shell("cd " + quote(tmp.path()) + " && LANG=C.UTF-8 " + BINARY + " | cat");
  EXPECT_EQ(exit_code(text.status), 0);
  EXPECT_EQ(find_control_bytes(text.out), "");
  std::vector<std::string> listed = entry_names(text.out);
  EXPECT_EQ(listed.size(), names.size() + 2);  // with "." and ".."
  std::set<std::string> unique;
  for (const std::string& entry : listed) {
    std::string name = short_name_of(entry);
    if (name == "." || name == "..") continue;
    EXPECT_TRUE(is_valid_short_name(cp437_from_utf8(name, '\0'))) << name;
    unique.insert(name);
  }
  EXPECT_EQ(unique.size(), names.size());

  PtyResult raw = run_on_pty({BINARY}, tmp.path(), TERMINAL_ENV);
  EXPECT_EQ(exit_code(raw.status), 0);
  EXPECT_EQ(find_control_bytes(raw.output), "");
  EXPECT_EQ(raw.output.find("\x1b]"), std::string::npos);
}

TEST_F(RobustnessInTmux, HostileNamesKeepTheColumnsInPlace) {
  TempDir tmp;
  for (const std::string& name : hostile_names()) tmp.file(name);
  Tmux tmux(80, 25, tmp.path());
  tmux.send_keys(BINARY + "; echo done", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("done"));
  for (const std::string& row : tmux.text())
    if (row.find("\u2502\u2502") != std::string::npos) {
      EXPECT_EQ(row.find("\u2502\u2502"), 39u) << row;
    }
}

// Hostile bytes in the argument and in the messages.
TEST(Robustness, HostileArgumentsAndMessages) {
  TempDir tmp;
  const std::string hostile = "\x1b[31m\x07\x9b\xc2\x9b\r\n\b\x7f\xff";
  // A directory of that name is not there: the listing is empty and the message says so.
  ShellResult listed = run_shell(BINARY + " " + quote(hostile) + " | cat");
  EXPECT_EQ(exit_code(listed.status), 2);
  EXPECT_NE(listed.err.find("no such directory"), std::string::npos) << listed.err;
  EXPECT_EQ(find_control_bytes(listed.out), "");
  EXPECT_EQ(find_control_bytes(listed.err), "");
  PtyResult raw = run_on_pty({BINARY, hostile}, tmp.path(), TERMINAL_ENV);
  EXPECT_EQ(find_control_bytes(raw.output), "");

  ShellResult refused = run_shell(BINARY + " " + quote(hostile + std::string(PATH_MAX, 'A')));
  EXPECT_EQ(exit_code(refused.status), 2);
  EXPECT_NE(refused.err.find("longer than " + std::to_string(PATH_MAX - 1) + " bytes"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(find_control_bytes(refused.err), "");
  EXPECT_EQ(refused.out, "");
}

TEST_F(RobustnessUnprivileged, HostileNameInAFailureMessage) {
  TempDir tmp(parent);
  tmp.dir("locked\x1b[2J");
  chmod((tmp.path() + "/locked\x1b[2J").c_str(), 0);
  // Its name holds no character the argument can give, so its short name names it.
  ShellResult unreadable =
      run_shell("cd " + quote(tmp.path()) + " && " + AS_NOBODY + BINARY + " LOCKED~1 | cat");
  EXPECT_NE(unreadable.err.find("cannot read"), std::string::npos) << unreadable.err;
  EXPECT_EQ(find_control_bytes(unreadable.err), "");
}

// Links, loops, FIFOs, sockets and devices (devices only where the tests run as root): all
// listed, none opened.
struct SpecialFiles {
  TempDir tmp;
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  size_t expected = 5 + 2;  // with "." and ".."
  bool made = false;

  explicit SpecialFiles(const std::string& parent) : tmp(parent) {
    WorkingDirectory here(tmp.path());  // a socket's path has room for about 100 bytes only
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "sock");
    made = symlink("nowhere", "dangling") == 0 && symlink("loop", "loop") == 0 &&
           symlink("/proc/1/root", "proc1root") == 0 && mkfifo("fifo", 0644) == 0 &&
           bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (geteuid() == 0) {
      made = made && mknod("chardev", S_IFCHR | 0600, makedev(1, 3)) == 0 &&
             mknod("blockdev", S_IFBLK | 0600, makedev(7, 0)) == 0;
      expected += 2;
    }
  }
  ~SpecialFiles() { close(sock); }
  SpecialFiles(const SpecialFiles&) = delete;
  SpecialFiles& operator=(const SpecialFiles&) = delete;

  ShellResult list(const std::string& user = "") const {
    return run_shell("cd " + quote(tmp.path()) + " && timeout 10 " + user + BINARY + " | cat");
  }
};

TEST(Robustness, SpecialFilesAreListedNotOpened) {
  SpecialFiles files(std::filesystem::temp_directory_path().string());
  ASSERT_TRUE(files.made);
  ShellResult run = files.list();
  EXPECT_EQ(exit_code(run.status), 0);
  EXPECT_EQ(entry_names(run.out).size(), files.expected) << run.out;
}

TEST_F(RobustnessUnprivileged, SpecialFilesAreListedNotOpened) {
  SpecialFiles files(parent);
  ASSERT_TRUE(files.made);
  ShellResult run = files.list(AS_NOBODY);
  EXPECT_EQ(exit_code(run.status), 0);
  EXPECT_EQ(entry_names(run.out).size(), files.expected) << run.out;
}

// Permissions, as an unprivileged user: nothing is listed whose facts were not read, whether
// the directory cannot be entered at all (mode 000, or another user's 700) or its names can be
// read and its entries not looked up (mode 0444).
TEST_F(RobustnessUnprivileged, UnreadableDirectories) {
  TempDir tmp(parent);
  for (const char* dir : {"locked", "blind", "private"}) {
    tmp.dir(dir);
    tmp.file(std::string(dir) + "/inside.txt", 10);
  }
  tmp.dir("open/closed");
  chmod((tmp.path() + "/locked").c_str(), 0);
  chmod((tmp.path() + "/blind").c_str(), 0444);
  chmod((tmp.path() + "/private").c_str(), 0700);  // root's
  chmod((tmp.path() + "/open/closed").c_str(), 0);
  const std::string as_nobody = "cd " + quote(tmp.path()) + " && " + AS_NOBODY + BINARY;

  ShellResult locked = run_shell(as_nobody + " LOCKED | cat");
  EXPECT_EQ(exit_code(locked.status), 2);
  EXPECT_NE(locked.err.find("cannot read C:"), std::string::npos) << locked.err;
  EXPECT_NE(locked.err.find("LOCKED\\: Permission denied"), std::string::npos) << locked.err;
  EXPECT_NE(locked.out.find(" 0 Files."), std::string::npos);

  for (const char* dir : {"locked", "blind", "private"})
    for (const char* rest :
         {"", "/inside.txt", "/absent.txt", "/INSIDE~1.TXT", "/*.*", "/inside"}) {
      std::string argument = std::string(dir) + rest;
      ShellResult run = run_shell(as_nobody + " " + quote(argument) + " | cat");
      EXPECT_EQ(exit_code(run.status), 2) << argument;
      EXPECT_NE(run.err.find(": Permission denied"), std::string::npos) << argument << run.err;
      EXPECT_EQ(entry_names(run.out), std::vector<std::string>{}) << argument << run.out;
      EXPECT_NE(run.out.find(" 0 Files."), std::string::npos) << argument << run.out;
    }

  ShellResult open = run_shell(as_nobody + " OPEN | cat");
  EXPECT_EQ(exit_code(open.status), 0);
  EXPECT_NE(open.out.find("CLOSED"), std::string::npos);
  EXPECT_EQ(open.err, "");
}

// Entries that vanish between the directory read and the metadata read, and a working
// directory removed before the run.
TEST(Robustness, VanishingEntriesAndWorkingDirectory) {
  TempDir tmp;
  for (int i = 0; i < 50; ++i) tmp.file("keep" + std::to_string(i));
  for (int i = 0; i < 50; ++i) tmp.file("vanish" + std::to_string(i));
  ShellResult run = run_shell(
      "cd " + quote(tmp.path()) +
      " && ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" + VANISH_SHIM + " " +
      BINARY + " | cat");
  EXPECT_EQ(exit_code(run.status), 0);
  std::vector<std::string> names = entry_names(run.out);
  EXPECT_EQ(names.size(), 52u) << run.out;  // the kept ones, "." and ".."
  for (const std::string& name : names) EXPECT_EQ(name.find("VANISH"), std::string::npos);

  tmp.dir("gone");
  ShellResult gone = run_shell("cd " + quote(tmp.path() + "/gone") + " && rmdir " +
                               quote(tmp.path() + "/gone") + " && " + BINARY + " | cat");
  EXPECT_EQ(exit_code(gone.status), 2);
  EXPECT_NE(gone.err.find("current directory"), std::string::npos);
  EXPECT_EQ(gone.out, "");
  ShellResult elsewhere =
      run_shell("cd " + quote(tmp.path()) + " && mkdir g2 && cd g2 && rmdir ../g2 && " + BINARY +
                " 'C:\\' | cat");
  EXPECT_EQ(exit_code(elsewhere.status), 0);
}

// Paths: deep working directories and arguments of every length.
TEST(Robustness, DeepPathsAndLongArguments) {
  TempDir tmp;
  std::string deep = tmp.path();
  int fd = open(deep.c_str(), O_PATH | O_DIRECTORY);
  const std::string part(200, 'd');
  // 8,000 characters, deeper than PATH_MAX; by short names 360.
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(mkdirat(fd, part.c_str(), 0755), 0);
    int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  // Named by short names, the working directory fits the host's limit on paths.
  pid_t child = fork();
  if (child == 0) {
    if (fchdir(fd) != 0) _exit(99);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(BINARY.c_str(), BINARY.c_str(), nullptr);
    _exit(98);
  }
  int status;
  waitpid(child, &status, 0);
  EXPECT_EQ(exit_code(status), 0);
  child = fork();
  if (child == 0) {
    if (fchdir(fd) != 0) _exit(99);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(BINARY.c_str(), BINARY.c_str(), "C:\\", nullptr);
    _exit(98);
  }
  waitpid(child, &status, 0);
  EXPECT_EQ(exit_code(status), 0);  // an absolute argument needs no current directory
  close(fd);

  // A path of more than 259 characters, as a deep tree has them, named as the shell gives it.
  tmp.dir("node_modules/" + std::string(120, 'n') + "/node_modules/" + std::string(120, 'm'));
  tmp.file("node_modules/" + std::string(120, 'n') + "/node_modules/" + std::string(120, 'm') +
           "/index.js");
  const std::string long_path = tmp.path() + "/node_modules/" + std::string(120, 'n') +
                                "/node_modules/" + std::string(120, 'm');
  ASSERT_GT(long_path.size(), 259u);
  ShellResult listed = run_shell(BINARY + " " + quote(long_path) + " | cat");
  EXPECT_EQ(exit_code(listed.status), 0) << listed.err;
  EXPECT_NE(listed.out.find("INDEX   .JS "), std::string::npos) << listed.out;
  // The header's field holds the start and the end of the specification.
  EXPECT_NE(listed.out.find("C:\\..." + std::string(53, 'M') + "\\*.*"), std::string::npos)
      << listed.out;

  struct Row {
    std::string argument;
    int status;
  };
  const Row rows[] = {
      // A dotless name is a directory, kept whole, however long.
      {"", 0},
      {std::string(259, 'A'), 2},
      {std::string(260, 'A'), 2},
      {std::string(5000, 'A'), 2},  // longer than any path the host takes
      {"\\" + std::string(200, 'A') + ".TXT", 0},
      {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..", 0},
      {"C:", 0},
      {"Q:\\", 2},
      {"\\\\", 0},
      {"1:", 2},
  };
  for (const Row& row : rows) {
    ShellResult run = run_shell("cd " + quote(tmp.path()) + " && " + BINARY + " " +
                                quote(row.argument) + " | cat");
    EXPECT_EQ(exit_code(run.status), row.status) << row.argument.substr(0, 20);
    EXPECT_EQ(run.err.empty(), row.status == 0) << run.err;
  }
}

// Patterns with many stars against long names finish at once.
TEST(Robustness, PatternsAreLinear) {
  TempDir tmp;
  for (int i = 0; i < 200; ++i) tmp.file(std::string(250, 'A') + std::to_string(i) + "B");
  // Without a dot the last component names a directory, which is not there.
  const std::pair<const char*, int> patterns[] = {
      {"********************************A", 2}, {"*A*A*A*A*A*B", 2}, {"?*?*?*?*?*.*", 0}};
  for (const auto& [pattern, status] : patterns) {
    // A matcher that took exponential time would be stopped by timeout, whose status is 124.
    ShellResult run = run_shell("cd " + quote(tmp.path()) + " && timeout 60 " + BINARY + " " +
                                quote(pattern) + " | cat");
    EXPECT_EQ(exit_code(run.status), status) << pattern;
  }
}

// Sizes near the limits, totals past 2^64, times outside every range, an unusable TZ.
TEST(Robustness, SizesAndTimes) {
  TempDir tmp(tmpfs_or_temp());
  const std::string& dir = tmp.path();
  auto sparse = [&](const std::string& name, long long size) {
    int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
    bool ok = fd >= 0 && ftruncate(fd, size) == 0;
    close(fd);
    return ok;
  };
  ASSERT_TRUE(sparse("u32max", 4294967295LL));
  ASSERT_TRUE(sparse("u32over", 4294967296LL));
  bool huge = sparse("max1", LLONG_MAX) && sparse("max2", LLONG_MAX) && sparse("max3", LLONG_MAX);
  for (long long t : {-1LL, 100LL, 4354819199LL, 253402300799LL, LLONG_MAX / 4}) {
    std::string name = "t" + std::to_string(t);
    sparse(name, 1);
    struct timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
    utimensat(AT_FDCWD, (dir + "/" + name).c_str(), times, 0);
  }
  for (const char* tz : {"TZ=UTC", "TZ=Nowhere/Bogus", "TZ=:/nonexistent", "TZ='<+99>-99'"}) {
    ShellResult run = run_shell("cd " + quote(dir) + " && " + tz + " " + BINARY + " | cat");
    EXPECT_EQ(exit_code(run.status), 0) << tz;
    EXPECT_NE(run.out.find("    4,095M"), std::string::npos) << tz;  // 4294967295 bytes
    EXPECT_NE(run.out.find("    4,096M"), std::string::npos) << tz;
    if (huge) {
      EXPECT_NE(run.out.find(" 8,388,607T"), std::string::npos) << tz;
      EXPECT_NE(run.out.find("Bytes Used:16,777,215T"), std::string::npos)
          << run.out;  // held at 2^64 - 1
    }
    EXPECT_NE(run.out.find(" 1-01-80 12:00a"), std::string::npos) << tz;
    EXPECT_NE(run.out.find("12-31-07 11:59p"), std::string::npos) << tz;
  }
}

// A directory of a million empty files on tmpfs, half with 8.3 names and half with long names
// that need aliases. The kernel makes the entries of one directory one at a time, under the
// directory's lock, whatever the threads: they are made in one thread, each by one call that
// opens no descriptor. Most of removing a file (freeing it) is done outside that lock: they are
// removed by several threads.
class MillionEntries {
 public:
  static constexpr int COUNT = 1000000;

  MillionEntries() : tmp_("/dev/shm"), dir_(open(tmp_.path().c_str(), O_PATH | O_DIRECTORY)) {
    for (int i = 0; i < COUNT; ++i)
      if (mknodat(dir_, name(i).data(), S_IFREG | 0644, 0) == 0) ++made_;
  }
  ~MillionEntries() {
    std::vector<std::thread> removers;
    for (int first = 0; first < REMOVERS; ++first)
      removers.emplace_back([this, first] {
        for (int i = first; i < COUNT; i += REMOVERS) unlinkat(dir_, name(i).data(), 0);
      });
    for (std::thread& remover : removers) remover.join();
    close(dir_);
  }
  MillionEntries(const MillionEntries&) = delete;
  MillionEntries& operator=(const MillionEntries&) = delete;

  const std::string& path() const { return tmp_.path(); }
  // Whether every entry was made.
  bool complete() const { return made_ == COUNT; }

 private:
  static constexpr int REMOVERS = 4;
  static std::array<char, 32> name(int i) {
    std::array<char, 32> text;
    std::snprintf(text.data(), text.size(), i % 2 ? "f%07d.dat" : "a long name %d.text", i);
    return text;
  }

  TempDir tmp_;
  int dir_;
  int made_ = 0;
};

// A million entries: Escape on the first page ends the program at once, drawing nothing more
// than "Aborted" and what gives the terminal back, in bounded memory.
TEST(Robustness, MillionEntriesEscapeAtOnce) {
  struct statvfs shm {};
  if (access("/dev/shm", W_OK) != 0 || statvfs("/dev/shm", &shm) != 0)
    GTEST_SKIP() << "no tmpfs to make a million files on quickly";
  if (shm.f_files != 0 && shm.f_favail < MillionEntries::COUNT)  // 0 files: no limit
    GTEST_SKIP() << "no room for a million files in /dev/shm";
  MillionEntries dir;
  if (!dir.complete())
    GTEST_SKIP() << "the room for a million files in /dev/shm was taken meanwhile";
  PtyResult run = run_on_pty({BINARY}, dir.path(), TERMINAL_ENV, 25, 80, {"\x1b"}, 120);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(exit_code(run.status), 1);
  EXPECT_NE(run.after_last_key.find("Aborted"), std::string::npos) << run.after_last_key;
  EXPECT_EQ(run.after_last_key.find("Press any key"), std::string::npos);
  EXPECT_LT(run.after_last_key.size(), 256u) << run.after_last_key;
  EXPECT_LT(run.peak_kib, 400 * 1024);  // under a sanitizer too
}

// Outputs that fail.
TEST(Robustness, FailingOutputs) {
  TempDir tmp;
  // Far more output than a pipe holds, so the reader is gone before the writer is done.
  for (int i = 0; i < 5000; ++i) tmp.file("f" + std::to_string(i));
  const std::string cd = "cd " + quote(tmp.path()) + " && ";
  ShellResult full = run_shell(cd + "timeout 10 " + BINARY + " > /dev/full; echo $?");
  EXPECT_EQ(full.out, "2\n");
  EXPECT_NE(full.err.find("cannot write to standard output: No space left on device"),
            std::string::npos);
  ShellResult closed = run_shell(cd + "timeout 10 " + BINARY + " >&-; echo $?");
  EXPECT_EQ(closed.out, "2\n");
  EXPECT_NE(closed.err.find("Bad file descriptor"), std::string::npos) << closed.err;
  for (const char* sigpipe : {"", "trap '' PIPE; "}) {
    ShellResult status =
        run_shell("bash -c " + quote(cd + sigpipe + "timeout 10 " + BINARY +
                                     " | head -c1 > /dev/null; echo ${PIPESTATUS[0]}"));
    EXPECT_EQ(status.out, "141\n") << sigpipe;  // ended as SIGPIPE ends it, ignored or not
  }
}

// Input: redirected, absent, or gone.
TEST(Robustness, InputThatIsNotThereNeverSpins) {
  TempDir tmp;
  for (int i = 0; i < 200; ++i) tmp.file("f" + std::to_string(i));
  ShellResult no_terminal = run_shell("cd " + quote(tmp.path()) + " && setsid -w timeout 10 " +
                                      BINARY + " < /dev/null | tail -c 100");
  EXPECT_NE(no_terminal.out.find("Files."), std::string::npos);

  // The terminal goes away while the program waits at a pause: it ends, it does not spin.
  PtyResult hangup = run_on_pty({BINARY}, tmp.path(), TERMINAL_ENV, 25, 80, {CLOSE_TERMINAL}, 10);
  EXPECT_FALSE(hangup.timed_out);
}

TEST_F(RobustnessInTmux, KeysComeFromTheTerminalWhenInputIsRedirected) {
  TempDir tmp;
  for (int i = 0; i < 200; ++i) tmp.file("f" + std::to_string(i));
  Tmux tmux(80, 25, tmp.path());
  tmux.send_keys(BINARY + " < /dev/null; echo rc=$?", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Press any key"));
  tmux.send_keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("rc=1"));
}

// Signals while paused.
TEST_F(RobustnessInTmux, SignalsAtAPauseGiveTheTerminalBack) {
  TempDir tmp;
  TempDir notes;
  for (int i = 0; i < 100; ++i) tmp.file("f" + std::to_string(i));
  for (const char* sig : {"TERM", "HUP", "INT", "QUIT"}) {
    Tmux tmux(80, 25, tmp.path());
    std::string before = notes.path() + "/before", after = notes.path() + "/after" + sig;
    // The directory as the argument tells this run from any other test's.
    tmux.send_keys("stty -g > " + quote(before) + "; " + BINARY + " " + quote(tmp.path()), true);
    tmux.send_keys("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Press any key")) << sig;
    run_shell(std::string("pkill -") + sig + " -f '^" + BINARY + " " + tmp.path() + "$'");
    tmux.send_keys("stty -g > " + quote(after), true);
    tmux.send_keys("Enter");
    EXPECT_NE(Tmux::wait_for_file(after), "") << sig;
    EXPECT_EQ(Tmux::wait_for_file(before), Tmux::wait_for_file(after)) << sig;
  }
}

// Every signal whose default action ends a process and that can be caught, sent at a pause: the
// terminal is given back first (its modes; colours reset, a line of its own, the cursor shown,
// autowrap on), and then the signal ends the program, so the shell sees 128 + its number.
TEST(Robustness, EverySignalThatEndsTheProgramGivesTheTerminalBackFirst) {
  TempDir tmp;
  for (int i = 0; i < 100; ++i) tmp.file("f" + std::to_string(i));
  const std::vector<int> signals = {
      SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE,  SIGALRM,  SIGVTALRM,
      SIGPROF, SIGXCPU, SIGXFSZ,   SIGABRT, SIGTRAP, SIGSYS,  SIGRTMIN, SIGRTMAX,
#ifdef __linux__
      SIGIO,   SIGPWR,  SIGSTKFLT,
#endif
  };
  for (int sig : signals) {
    const std::string name = std::to_string(sig) + " (" + strsignal(sig) + ")";
    PtyResult run = run_on_pty({BINARY}, tmp.path(), TERMINAL_ENV, 25, 80, {send_signal(sig)});
    ASSERT_FALSE(run.timed_out) << name;
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == sig)
        << name << ": status " << run.status;
    EXPECT_TRUE(run.modes_kept) << name;
    // The terminal's output processing may add a carriage return before the line feed.
    const std::string tail =
        run.output.substr(run.output.size() - std::min<size_t>(run.output.size(), 24));
    EXPECT_TRUE(tail.ends_with("\n\x1b[?25h\x1b[?7h")) << name << ": " << tail;
    EXPECT_NE(tail.find("\x1b[0m\r"), std::string::npos) << name << ": " << tail;
  }
}

// The system call the process waits in, with its arguments, as the system tells ("running"
// while it runs); empty where it does not tell.
std::string waiting_call(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string call;
  std::getline(file, call);
  return call;
}

// A terminal that stops reading (Ctrl+S, a stalled link, a suspended client) while a frame is
// written to it never holds back a signal that ends the program: it ends at once as the signal
// ends it, its modes set back without waiting for the output to drain. What the terminal had not
// read of the frame is discarded (its end, with the prompt, never comes), and the bytes that give
// the terminal back come whole after what it had: colours reset, the cursor where the frame
// leaves it and on a line of its own, shown, autowrap on.
TEST(Robustness, AnEndingSignalWhileTheTerminalStallsEndsTheProgramAtOnce) {
  TempDir tmp;
  for (int i = 0; i < 3000; ++i) tmp.file("f" + std::to_string(i));
  const std::string writing = std::to_string(SYS_write) + " 0x1 ";  // to standard output
  const std::string pausing = std::to_string(SYS_ppoll) + " ";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = strsignal(sig);
    // Pages of 255 rows, each far more than a terminal holds unread; should one fit, a key at
    // its pause brings the next.
    PtyProcess run({BINARY}, tmp.path(), TERMINAL_ENV, 255, 80);
    ASSERT_GT(run.pid(), 0);
    if (waiting_call(run.pid()).empty())
      GTEST_SKIP() << "the system does not tell what call a process waits in";
    size_t keys = 0;
    ASSERT_TRUE(eventually([&] {
      const std::string call = waiting_call(run.pid());
      if (call.starts_with(pausing) && write(run.master(), " ", 1) == 1) ++keys;
      return call.starts_with(writing);
    })) << name
        << ": the program does not wait on the terminal";
    kill(run.pid(), sig);
    ASSERT_TRUE(eventually([&] { return run.status().has_value(); }))
        << name << ": the program still waits on the terminal";
    EXPECT_TRUE(WIFSIGNALED(*run.status()) && WTERMSIG(*run.status()) == sig)
        << name << ": status " << *run.status();
    EXPECT_TRUE(run.modes_kept()) << name;
    const std::string output = run.read_all();
    // The end of the page cut short, with its prompt, never comes.
    size_t prompts = 0;
    for (size_t at = 0; (at = output.find("Press any key", at)) != std::string::npos; ++at)
      ++prompts;
    EXPECT_LE(prompts, keys) << name;
    const std::string tail = output.substr(output.size() - std::min<size_t>(output.size(), 32));
    EXPECT_TRUE(tail.ends_with("\n\x1b[?25h\x1b[?7h")) << name << ": " << tail;
    EXPECT_NE(tail.find("\x1b[255;26H\x1b[0m\r"), std::string::npos) << name << ": " << tail;
  }
}

TEST_F(RobustnessInTmux, StopAndContinue) {
  TempDir tmp;
  TempDir notes;
  for (int i = 0; i < 100; ++i) tmp.file("f" + std::to_string(i));
  Tmux tmux(80, 25, tmp.path());
  tmux.send_keys("stty -g > " + quote(notes.path() + "/before") + "; " + BINARY, true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Press any key"));
  tmux.send_keys("C-z");
  ASSERT_TRUE(tmux.wait_for_text("Stopped"));
  tmux.send_keys("stty -g > " + quote(notes.path() + "/stopped") + "; clear; fg", true);
  tmux.send_keys("Enter");
  EXPECT_EQ(Tmux::wait_for_file(notes.path() + "/before"),
            Tmux::wait_for_file(notes.path() + "/stopped"));
  EXPECT_TRUE(tmux.wait_for_text("Press any key"));  // the screen is back
  EXPECT_TRUE(tmux.wait_for_text("F0      "));
  tmux.send_keys("Escape");
  EXPECT_TRUE(tmux.wait_for_text("Aborted"));
}

// Whether a process has ended: it is gone, or a zombie its parent has not yet waited for. Its
// parent may reap it at any moment, between the open and the read too, when the read fails (a
// stream would throw there).
bool has_ended(pid_t pid) {
  int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY);
  if (fd < 0) return true;
  std::array<char, 512> buffer{};
  ssize_t length = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  if (length <= 0) return true;
  std::string text(buffer.data(), static_cast<size_t>(length));
  size_t name_end = text.rfind(')');
  return name_end == std::string::npos || text.compare(name_end, 3, ") Z") == 0;
}

// A listing stopped at a pause and then sent a signal that ends it, in the background: it ends
// at once as the signal ends it, without touching the terminal, which was given back when it
// stopped (touching it from the background would stop it again, for good).
TEST_F(RobustnessInTmux, AStoppedListingEndsByTheSignalTheShellSends) {
  TempDir tmp;
  TempDir notes;
  for (int i = 0; i < 100; ++i) tmp.file("f" + std::to_string(i));
  struct Row {
    const char* command;
    const char* ended;  // how the shell reports the job's end
  };
  // The shell continues a stopped job itself after SIGTERM and SIGHUP; after SIGINT, bg does.
  const Row rows[] = {
      {"kill %1", "Terminated"}, {"kill -HUP %1", "Hangup"}, {"kill -INT %1; bg", "Interrupt"}};
  for (const Row& row : rows) {
    Tmux tmux(80, 25, tmp.path());
    const std::string before = notes.path() + "/before", pid = notes.path() + "/pid",
                      after = notes.path() + "/after";
    for (const std::string& note : {before, pid, after}) std::filesystem::remove(note);
    tmux.send_keys("stty -g > " + quote(before) + "; " + BINARY, true);
    tmux.send_keys("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Press any key")) << row.command;
    tmux.send_keys("C-z");
    ASSERT_TRUE(tmux.wait_for_text("Stopped")) << row.command;
    tmux.send_keys("jobs -p %1 > " + quote(pid) + "; " + row.command, true);
    tmux.send_keys("Enter");
    const pid_t program = std::stoi("0" + Tmux::wait_for_file(pid));
    ASSERT_GT(program, 0) << row.command;
    EXPECT_TRUE(eventually([&] { return has_ended(program); })) << row.command << ": not ended";
    // The shell reports how the job ended before its next prompt.
    tmux.send_keys("stty -g > " + quote(after), true);
    tmux.send_keys("Enter");
    EXPECT_TRUE(tmux.wait_for_text(std::string("  ") + row.ended)) << row.command;
    EXPECT_EQ(Tmux::wait_for_file(before), Tmux::wait_for_file(after)) << row.command;
  }
}

// Terminal sizes and types.
TEST(Robustness, TerminalSizesAndTypes) {
  TempDir tmp;
  for (int i = 0; i < 30; ++i) tmp.file("f" + std::to_string(i));
  PtyResult zero = run_on_pty({BINARY}, tmp.path(), TERMINAL_ENV, 0, 0);
  EXPECT_EQ(exit_code(zero.status), 0);  // 0x0 reads as 80x25
  PtyResult tiny = run_on_pty({BINARY}, tmp.path(), TERMINAL_ENV, 3, 20);
  EXPECT_EQ(exit_code(tiny.status), 2);
  EXPECT_NE(tiny.output.find("at least 4"), std::string::npos);
  EXPECT_EQ(tiny.output.find("\x1b"), std::string::npos);  // refused before the screen is touched
  PtyResult small = run_on_pty({BINARY}, tmp.path(), TERMINAL_ENV, 10, 40, {" ", " "});
  EXPECT_EQ(exit_code(small.status), 0);
  EXPECT_EQ(find_control_bytes(small.output), "");
  for (const char* term : {"TERM=dumb", "TERM=", "TERM=unknown-terminal"}) {
    std::vector<std::string> env = {term, "LANG=C.UTF-8"};
    PtyResult run = run_on_pty({BINARY}, tmp.path(), env);
    EXPECT_EQ(exit_code(run.status), 0) << term;
    EXPECT_EQ(find_control_bytes(run.output), "") << term;
    if (std::string(term) != "TERM=unknown-terminal") {
      EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << term;
    }
  }
  std::vector<std::string> unset = {"LANG=C.UTF-8"};
  EXPECT_EQ(run_on_pty({BINARY}, tmp.path(), unset).output.find('\x1b'), std::string::npos);
}

// Keys at a pause.
TEST_F(RobustnessInTmux, KeysAtAPauseNeverAbortOrLeaveAnythingBehind) {
  TempDir tmp;
  TempDir notes;
  for (int i = 0; i < 300; ++i) tmp.file("f" + std::to_string(i));
  Tmux tmux(80, 25, tmp.path());
  tmux.send_keys(BINARY + "; echo rc=$?", true);
  tmux.send_keys("Enter");
  ASSERT_TRUE(tmux.wait_for_text("Press any key"));
  tmux.send_keys("Up");
  tmux.send_keys("F1");
  tmux.send_keys("pasted text that is long", true);
  EXPECT_TRUE(tmux.wait_for_text("rc=0"));
  std::vector<std::string> text = tmux.text();
  for (const std::string& row : text) EXPECT_EQ(row.find("asted"), std::string::npos) << row;
}

}  // namespace
