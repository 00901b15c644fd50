#include "pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "eventually.h"

std::string send_signal(int sig) { return "\x01signal " + std::to_string(sig) + "\x01"; }

namespace {

// The signal a key from send_signal() sends; 0 for a key that is typed.
int signal_of(const std::string& key) {
  const std::string lead = "\x01signal ";
  if (!key.starts_with(lead) || !key.ends_with("\x01")) return 0;
  return std::atoi(key.c_str() + lead.size());
}

bool same_modes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const std::string& dir,
                       const std::vector<std::string>& env, int rows, int cols) {
  struct winsize size {
    static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0
  };
  int terminal = -1;
  if (openpty(&master_, &terminal, nullptr, nullptr, &size) != 0) return;
  tcgetattr(terminal, &modes_at_start_);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    if (login_tty(terminal) != 0 || chdir(dir.c_str()) != 0) _exit(127);
    // The program starts as from a shell: every signal at its default, none blocked, and no
    // core file left behind by a signal that dumps one.
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct rlimit no_core {
      0, 0
    };
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(terminal);
}

PtyProcess::~PtyProcess() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    wait();
  }
  close_terminal();
}

std::optional<int> PtyProcess::status() {
  reap(WNOHANG);
  return status_;
}

int PtyProcess::wait() {
  reap(0);
  return status_.value_or(-1);
}

void PtyProcess::reap(int options) {
  int status = 0;
  struct rusage usage {};
  if (!status_ && pid_ > 0 && wait4(pid_, &status, options, &usage) == pid_) {
    status_ = status;
    peak_kib_ = usage.ru_maxrss;
  }
}

void PtyProcess::close_terminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::string PtyProcess::read_all() const {
  std::string output;
  std::array<char, 65536> buffer;
  // Once the program has ended and nothing is left, the terminal reads as closed (EIO).
  for (ssize_t n; (n = read(master_, buffer.data(), buffer.size())) > 0;)
    output.append(buffer.data(), static_cast<size_t>(n));
  return output;
}

bool PtyProcess::modes_kept() const {
  struct termios modes_now {};
  return tcgetattr(master_, &modes_now) == 0 && same_modes(modes_at_start_, modes_now);
}

PtyResult run_on_pty(const std::vector<std::string>& argv, const std::string& dir,
                     const std::vector<std::string>& env, int rows, int cols,
                     std::vector<std::string> keys, double timeout) {
  PtyResult result;
  PtyProcess process(argv, dir, env, rows, cols);
  const pid_t pid = process.pid();
  if (pid < 0) return result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  bool typed_any = false;
  size_t output_at_last_key = 0;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    struct pollfd p {
      process.master(), POLLIN, 0
    };
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) > 0) {
      std::array<char, 65536> buffer;
      ssize_t n = read(process.master(), buffer.data(), buffer.size());
      if (n <= 0) break;  // EIO: the program ended and the terminal closed
      result.output.append(buffer.data(), static_cast<size_t>(n));
    }
    // The first key waits for the prompt's text. A terminal is sent only the cells that
    // change, so a prompt that stays in place is not written again: each later key waits for
    // the next page to arrive. A key typed before the program reads it waits in the terminal.
    bool prompt_seen = result.output.find("Press any key") != std::string::npos;
    bool page_waiting = !typed_any || result.output.size() > output_at_last_key;
    if (prompt_seen && page_waiting && !keys.empty()) {
      if (keys.front() == CLOSE_TERMINAL) {
        // The terminal is gone: the program is to end by itself, before the deadline.
        process.close_terminal();
        std::chrono::duration<double> until_deadline = deadline - std::chrono::steady_clock::now();
        if (eventually([&] { return process.status().has_value(); }, until_deadline.count())) {
          result.status = process.wait();
          result.peak_kib = process.peak_kib();
          return result;
        }
        kill(pid, SIGKILL);
        result.timed_out = true;
        break;
      }
      if (int sig = signal_of(keys.front())) {
        kill(pid, sig);
      } else {
        ssize_t ignored = write(process.master(), keys.front().data(), keys.front().size());
        (void)ignored;
      }
      keys.erase(keys.begin());
      typed_any = true;
      output_at_last_key = result.output.size();
    }
  }
  result.status = process.wait();
  result.peak_kib = process.peak_kib();
  result.after_last_key =
      result.output.substr(typed_any ? output_at_last_key : result.output.size());
  result.modes_kept = process.master() >= 0 && process.modes_kept();  // the terminal's own modes
  return result;
}

ShellResult run_shell(const std::string& command) {
  std::string err_path = (std::filesystem::temp_directory_path() / "cverrXXXXXX").string();
  int err_fd = mkstemp(err_path.data());
  ShellResult result;
  // Under bash with pipefail, a pipeline's status is the program's, not that of the last stage.
  std::string full = "bash -o pipefail -c " + quote(command) + " 2>" + quote(err_path);
  FILE* pipe = popen(full.c_str(), "r");
  std::array<char, 65536> buffer;
  size_t n;
  while (pipe && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  result.status = pipe ? pclose(pipe) : -1;
  std::ifstream err(err_path);
  std::stringstream text;
  text << err.rdbuf();
  result.err = text.str();
  close(err_fd);
  unlink(err_path.c_str());
  return result;
}
