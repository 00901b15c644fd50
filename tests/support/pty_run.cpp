#include "pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>


PtyResult run_on_pty(const std::vector<std::string>& argv, const std::string& dir,
                     const std::vector<std::string>& env, int rows, int cols,
                     std::vector<std::string> keys, double timeout) {
  PtyResult result;
  struct winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  size_t prompts_answered = 0;
  auto last_key = std::chrono::steady_clock::now();
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    if (master < 0) {
      // The terminal is closed: wait for the program to end, up to the deadline.
      struct rusage usage;
      if (wait4(pid, &result.status, WNOHANG, &usage) == pid) {
        result.peak_kib = usage.ru_maxrss;
        return result;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    struct pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) > 0) {
      std::array<char, 65536> buffer;
      ssize_t n = read(master, buffer.data(), buffer.size());
      if (n <= 0) break;  // EIO: the program ended and the terminal closed
      result.output.append(buffer.data(), static_cast<size_t>(n));
    }
    // A pause shows the prompt as text, or on a terminal as a frame that ends by showing the
    // cursor (an unchanged prompt is not sent again).
    auto count = [&](const char* marker) {
      size_t n = 0;
      for (size_t at = 0; (at = result.output.find(marker, at)) != std::string::npos; ++at) ++n;
      return n;
    };
    size_t prompts = std::max(count("Press any key"), count("\x1b[?25h"));
    while (prompts_answered < prompts && !keys.empty()) {
      if (keys.front() == SEND_SIGTERM) {
        kill(pid, SIGTERM);
        keys.erase(keys.begin());
        ++prompts_answered;
        last_key = std::chrono::steady_clock::now();
        continue;
      }
      if (keys.front() == CLOSE_TERMINAL) {
        close(master);
        master = -1;
        break;
      }
      ssize_t ignored = write(master, keys.front().data(), keys.front().size());
      (void)ignored;
      last_key = std::chrono::steady_clock::now();
      keys.erase(keys.begin());
      ++prompts_answered;
    }
  }
  struct rusage usage;
  wait4(pid, &result.status, 0, &usage);
  result.peak_kib = usage.ru_maxrss;
  result.seconds_after_last_key =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - last_key).count();
  if (master >= 0) close(master);
  return result;
}

ShellResult run_shell(const std::string& command) {
  char err_path[] = "/tmp/cverrXXXXXX";
  int err_fd = mkstemp(err_path);
  ShellResult result;
  // Under bash with pipefail, a pipeline's status is the program's, not that of the last stage.
  std::string quoted = "'";
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  std::string full = "bash -o pipefail -c " + quoted + "' 2>" + err_path;
  FILE* pipe = popen(full.c_str(), "r");
  std::array<char, 65536> buffer;
  size_t n;
  while (pipe && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
  result.status = pipe ? pclose(pipe) : -1;
  std::ifstream err(err_path);
  std::stringstream text;
  text << err.rdbuf();
  result.err = text.str();
  close(err_fd);
  unlink(err_path);
  return result;
}

