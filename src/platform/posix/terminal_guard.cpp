/*
 * Switches the terminal to unbuffered input without echo, and has the signals that end or stop the
 * program put it back first. The constructor saves the modes and installs the handlers,
 * set_restore_bytes() keeps what they must write current, and give_back() undoes this once.
 * Handlers and methods share the variables below, and a handler can run between two statements, so
 * the order of changes to them matters.
 */
#include "terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

int saved_fd = -1;
struct termios saved_modes;
struct termios raw_modes;
// The bytes that give the screen back at this moment; rebuilt after every write.
char restore_bytes[64];
volatile sig_atomic_t restore_length = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

constexpr int FATAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Runs inside signal handlers, so it calls nothing but write(). A short write goes on with the
// rest, an interrupted one is retried, and another failure drops the remainder.
void write_raw(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void give_back_terminal() {
  if (restore_length > 0)
    write_raw(STDOUT_FILENO, restore_bytes, static_cast<size_t>(restore_length));
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &saved_modes);
}

void on_fatal_signal(int sig) {
  give_back_terminal();
  TerminalGuard::raise_default(sig);
}

void on_stop_signal(int) {
  int saved_errno = errno;
  give_back_terminal();
  TerminalGuard::raise_default(SIGTSTP);
  // Continued: take the terminal again; the screen is repainted when the program next waits.
  struct sigaction action {};
  // raise_default() left SIGTSTP at its default action; without this the next stop would leave the
  // terminal in the raw modes.
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &raw_modes);
  continued = 1;
  errno = saved_errno;
}

void on_resize(int) { resized = 1; }

}  // namespace

void TerminalGuard::raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // A signal is blocked while its own handler runs, and raise() would only leave it pending.
  // Unblocked, it takes effect before raise() returns.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

TerminalGuard::Hold::Hold() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : FATAL_SIGNALS) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

// Puts back the earlier mask instead of unblocking the signals, so the end of an inner Hold leaves
// an outer one in force.
TerminalGuard::Hold::~Hold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

TerminalGuard::TerminalGuard(int key_fd, bool watch_resizes) {
  if (key_fd >= 0 && tcgetattr(key_fd, &saved_modes) == 0) {
    raw_modes = saved_modes;
    raw_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Without ICRNL the Enter key arrives as a carriage return, not a line feed; without IXON
    // Ctrl-S and Ctrl-Q arrive as keys.
    raw_modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    saved_fd = key_fd;
    tcsetattr(key_fd, TCSANOW, &raw_modes);
  }
  restore_length = 0;
  resized = 0;
  continued = 0;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_fatal_signal;
  for (int sig : FATAL_SIGNALS) sigaction(sig, &action, nullptr);
  action.sa_handler = on_stop_signal;
  sigaction(SIGTSTP, &action, nullptr);
  if (watch_resizes) {
    action.sa_handler = on_resize;
    sigaction(SIGWINCH, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    sigprocmask(SIG_BLOCK, &set, nullptr);
  }
}

TerminalGuard::~TerminalGuard() { give_back(); }

void TerminalGuard::set_restore_bytes(TerminalUse use, CursorColumn column) {
  std::string bytes;
  if (use == TerminalUse::drawn_on) {
    bytes = "\x1b[0m";
    if (column == CursorColumn::within_line) bytes += "\r\n";
    bytes += "\x1b[?25h\x1b[?7h";
  } else if (column == CursorColumn::within_line) {
    bytes = "\n";
  }
  // Zero while the bytes change, so that a handler cutting in writes nothing rather than a
  // mixture. The longest form built above is 17 bytes, within the buffer's 64.
  restore_length = 0;
  std::memcpy(restore_bytes, bytes.data(), bytes.size());
  restore_length = static_cast<sig_atomic_t>(bytes.size());
}

sigset_t TerminalGuard::wait_mask() const {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  sigdelset(&mask, SIGWINCH);
  return mask;
}

Wakes TerminalGuard::take_wakes() {
  Wakes wakes{resized != 0, continued != 0};
  resized = 0;
  continued = 0;
  return wakes;
}

void TerminalGuard::abandon_output() {
  restore_length = 0;
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &saved_modes);
}

void TerminalGuard::give_back() {
  if (given_back_) return;
  given_back_ = true;
  {
    Hold held;
    if (restore_length > 0)
      write_raw(STDOUT_FILENO, restore_bytes, static_cast<size_t>(restore_length));
    // Cleared, like saved_fd below, while the signals are held: one delivered as the Hold ends
    // finds nothing left to give back and goes on to its default action.
    restore_length = 0;
    if (saved_fd >= 0) {
      tcsetattr(saved_fd, TCSANOW, &saved_modes);
      tcflush(saved_fd, TCIFLUSH);  // keys not read are not left for the shell
      saved_fd = -1;
    }
  }
  signal(SIGTSTP, SIG_DFL);
  for (int sig : FATAL_SIGNALS) signal(sig, SIG_DFL);
}
