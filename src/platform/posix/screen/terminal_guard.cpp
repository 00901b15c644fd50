#include "terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

int saved_fd = -1;
int screen_fd = -1;
struct termios saved_modes;
struct termios raw_modes;
// The bytes that give the screen back at this moment; rebuilt after every write.
char restore_bytes[64];
volatile sig_atomic_t restore_length = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t taken = 0;  // the terminal was taken again, for take_wakes()
// The terminal was given back when the program was stopped, and not taken again since.
volatile sig_atomic_t given_away = 0;
// How many times the terminal was taken again; and how many SIGCONTs came, in the foreground
// or not.
std::atomic<unsigned> take_count{0};
std::atomic<unsigned> continue_signals{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

// The actions the program found for the signals it handles, to be put back at the end.
struct sigaction earlier_actions[NSIG];
bool handled[NSIG];

// The signals whose default action ends the process, besides the real-time ones.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

template <class Action>
void for_each_ending_signal(Action action) {
  for (int sig : ENDING_SIGNALS) action(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) action(sig);
#endif
}

// Raised by an instruction that faulted: when the handler returns, the instruction runs again.
bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE; }

// The signals that give the terminal back and may be held back: all but the faults, which the
// system delivers even when held, without the handler.
const sigset_t& held_signals() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    for_each_ending_signal([&](int sig) {
      if (!is_fault(sig)) sigaddset(&s, sig);
    });
    sigaddset(&s, SIGTSTP);
    return s;
  }();
  return set;
}

void write_raw(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// Whether the terminal belongs to another process group, so that touching it would stop the
// program. A terminal that is not the program's controlling one has no say.
bool in_background() {
  const pid_t group = getpgrp();
  for (int fd : {saved_fd, screen_fd}) {
    if (fd < 0) continue;
    pid_t foreground = tcgetpgrp(fd);
    if (foreground > 0 && foreground != group) return true;
  }
  return false;
}

// Whether the terminal is the program's to give back now.
bool terminal_held() { return given_away == 0 && !in_background(); }

void give_back_terminal() {
  if (restore_length > 0 && screen_fd >= 0)
    write_raw(screen_fd, restore_bytes, static_cast<size_t>(restore_length));
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &saved_modes);
}

void on_ending_signal(int sig, siginfo_t* info, void*) {
  if (terminal_held()) give_back_terminal();
  sigaction(sig, &earlier_actions[sig], nullptr);
  // A fault comes again when its instruction runs again, now under the earlier action, so a
  // core dump (or a sanitizer's report) shows where it happened.
  if (is_fault(sig) && info != nullptr && info->si_code > 0) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// Stops the program as the stop signal sig does by default, so that the shell sees it stopped
// by sig, and returns once it is continued, sig's action and the signal mask as they were.
// SIGCONT is let in meanwhile where let_continue_in: its handler then runs before this returns.
// Whether the program was stopped: in an orphaned process group the system discards the stop,
// and the program runs on without a SIGCONT.
bool stop_as(int sig, bool let_continue_in) {
  struct sigaction stop {};
  struct sigaction earlier;
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(sig, &stop, &earlier);
  sigset_t set, before;
  sigemptyset(&set);
  sigaddset(&set, sig);
  if (let_continue_in) sigaddset(&set, SIGCONT);
  const unsigned continues_before = continue_signals.load(std::memory_order_relaxed);
  sigprocmask(SIG_UNBLOCK, &set, &before);
  raise(sig);
  sigset_t pending;
  sigpending(&pending);
  const bool stopped = continue_signals.load(std::memory_order_relaxed) != continues_before ||
                       sigismember(&pending, SIGCONT) == 1;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(sig, &earlier, nullptr);
  return stopped;
}

// Takes the terminal again once it is the program's: its modes set for the keys, and a repaint
// called for, as the terminal may show what others wrote and be of another size.
void take_terminal_again() {
  if (in_background()) return;
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &raw_modes);
  given_away = 0;
  take_count.fetch_add(1, std::memory_order_relaxed);
  taken = 1;
}

void on_stop_signal(int) {
  const int saved_errno = errno;
  if (terminal_held()) {
    give_back_terminal();
    given_away = 1;
  }
  // Continued, SIGCONT takes the terminal again. A stop that did not stop leaves it to be taken
  // at once: the user goes on with the page as it was.
  if (!stop_as(SIGTSTP, false) && given_away) take_terminal_again();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  continue_signals.fetch_add(1, std::memory_order_relaxed);
  take_terminal_again();
  errno = saved_errno;
}

void on_resize(int) { resized = 1; }

enum class WhenIgnored { keep_ignored, handle };

// Handles sig with action, keeping the action found for the end. A signal ignored when the
// program started stays ignored where the caller asks: it ends nothing.
void handle(int sig, const struct sigaction& action, WhenIgnored when_ignored) {
  struct sigaction earlier;
  if (handled[sig] || sigaction(sig, nullptr, &earlier) != 0) return;
  if (when_ignored == WhenIgnored::keep_ignored && !(earlier.sa_flags & SA_SIGINFO) &&
      earlier.sa_handler == SIG_IGN)
    return;
  earlier_actions[sig] = earlier;
  handled[sig] = sigaction(sig, &action, nullptr) == 0;
}

}  // namespace

void TerminalGuard::raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

TerminalGuard::Hold::Hold() { sigprocmask(SIG_BLOCK, &held_signals(), &old_); }

TerminalGuard::Hold::~Hold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

TerminalGuard::HoldWakes::HoldWakes() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

TerminalGuard::HoldWakes::~HoldWakes() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

TerminalGuard::TerminalGuard(int key_fd, int screen, bool watch_resizes) {
  restore_length = 0;
  resized = 0;
  taken = 0;
  given_away = 0;
  screen_fd = screen;
  struct sigaction action {};
  action.sa_mask = held_signals();
  action.sa_flags = SA_SIGINFO;
  action.sa_sigaction = on_ending_signal;
  for_each_ending_signal([&](int sig) { handle(sig, action, WhenIgnored::keep_ignored); });
  action.sa_flags = 0;
  action.sa_handler = on_stop_signal;
  handle(SIGTSTP, action, WhenIgnored::keep_ignored);
  action.sa_handler = on_continue;
  handle(SIGCONT, action, WhenIgnored::handle);
  if (watch_resizes) {
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    handle(SIGWINCH, action, WhenIgnored::handle);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    sigprocmask(SIG_BLOCK, &set, nullptr);
  }
  if (key_fd >= 0 && tcgetattr(key_fd, &saved_modes) == 0) {
    raw_modes = saved_modes;
    raw_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    saved_fd = key_fd;
    // Started in the background (corvane &): stopped until it is brought to the foreground.
    wait_for_foreground(TerminalAccess::write);
    tcsetattr(key_fd, TCSANOW, &raw_modes);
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
  restore_length = 0;
  std::memcpy(restore_bytes, bytes.data(), bytes.size());
  restore_length = static_cast<sig_atomic_t>(bytes.size());
}

sigset_t TerminalGuard::wait_mask() const {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  sigdelset(&mask, SIGWINCH);
  sigdelset(&mask, SIGCONT);
  sigdelset(&mask, SIGTSTP);
  return mask;
}

Wakes TerminalGuard::take_wakes() {
  Wakes wakes{resized != 0, taken != 0};
  resized = 0;
  taken = 0;
  return wakes;
}

unsigned TerminalGuard::taken_again() const { return take_count.load(std::memory_order_relaxed); }

bool TerminalGuard::wait_for_foreground(TerminalAccess access) {
  // The continue's handler runs before the program goes on, held back or not.
  while (in_background())
    if (!stop_as(access == TerminalAccess::read ? SIGTTIN : SIGTTOU, true)) return false;
  if (given_away) take_terminal_again();
  return true;
}

void TerminalGuard::abandon_output() {
  restore_length = 0;
  if (saved_fd >= 0 && terminal_held()) tcsetattr(saved_fd, TCSANOW, &saved_modes);
}

void TerminalGuard::give_back() {
  if (given_back_) return;
  given_back_ = true;
  {
    Hold held;
    if (terminal_held()) {
      give_back_terminal();
      if (saved_fd >= 0) tcflush(saved_fd, TCIFLUSH);  // keys not read are not left for the shell
    }
    restore_length = 0;
    saved_fd = -1;
    screen_fd = -1;
  }
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!handled[sig]) continue;
    handled[sig] = false;
    sigaction(sig, &earlier_actions[sig], nullptr);
  }
}
