// Runs a command on a pseudo-terminal of the test's own and keeps every byte it writes there.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <vector>

#include "control_bytes.h"
#include "shell_quote.h"

struct PtyResult {
  std::string output;  // every byte written to the terminal
  int status = -1;     // as waitpid reports it
  bool timed_out = false;
  std::string after_last_key;  // what was written after the last key typed
  long peak_kib = 0;           // the program's peak resident memory
  bool modes_kept = false;     // the terminal's modes at the end are those it had at the start
};

// A key that closes the terminal instead of typing.
inline const std::string CLOSE_TERMINAL = "\x01close\x01";
// A key that sends the program a signal instead of typing.
std::string send_signal(int sig);

// A program started on a pseudo-terminal of the test's own, as from a shell: every signal at its
// default, none blocked, no core file. What it writes waits in the terminal until it is read,
// so a program that writes more than the terminal holds waits there. Killed, if it still runs,
// when this goes.
class PtyProcess {
 public:
  // Runs argv in dir with environment env (NAME=value) on a terminal of rows x cols.
  PtyProcess(const std::vector<std::string>& argv, const std::string& dir,
             const std::vector<std::string>& env, int rows, int cols);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }      // -1 when it could not be started
  int master() const { return master_; }  // the terminal's side; -1 once closed
  // Its status as waitpid reports it, once it has ended.
  std::optional<int> status();
  // Waits for it to end; its status.
  int wait();
  long peak_kib() const { return peak_kib_; }  // its peak resident memory, once it has ended
  // Closes the terminal, as a terminal that goes away does.
  void close_terminal();
  // Everything written to the terminal and not yet read, once the program has ended.
  std::string read_all() const;
  // Whether the terminal's modes are those it had at the start.
  bool modes_kept() const;

 private:
  void reap(int options);

  pid_t pid_ = -1;
  int master_ = -1;
  struct termios modes_at_start_ {};
  std::optional<int> status_;
  long peak_kib_ = 0;
};

// Runs argv in dir with environment env (NAME=value) on a terminal of rows x cols, typing one of
// keys (from the front) at each pause: the first once the prompt's text has been written, each
// later one once the program writes again. Kills it after timeout seconds.
PtyResult run_on_pty(const std::vector<std::string>& argv, const std::string& dir,
                     const std::vector<std::string>& env, int rows = 25, int cols = 80,
                     std::vector<std::string> keys = {}, double timeout = 20);

// Runs a command line (bash, with pipefail) with its output to a pipe; returns what it wrote on
// standard output and standard error and its status.
struct ShellResult {
  std::string out;
  std::string err;
  int status = -1;
};
ShellResult run_shell(const std::string& command);
