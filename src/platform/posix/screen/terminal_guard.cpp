#include "terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// How long a program in the background that wants the terminal watches for the foreground to
// come back before it lets itself be stopped, and how often it looks.
constexpr auto FOREGROUND_WATCH = std::chrono::milliseconds(1000);
constexpr auto FOREGROUND_LOOK = std::chrono::milliseconds(10);

int saved_fd = -1;
int screen_fd = -1;
struct termios saved_modes;
struct termios raw_modes;
// The bytes that give the screen back once the write in progress, or the last one, is done,
// and those that give it back when the write is cut short; set before every write.
char restore_bytes[64];
volatile sig_atomic_t restore_length = 0;
char cut_restore_bytes[64];
volatile sig_atomic_t cut_restore_length = 0;
// What takes the screen back to where it was after a stop that did not stop, once the restore
// bytes (or those for a cut write) were sent.
char retake_bytes[64];
volatile sig_atomic_t retake_length = 0;
char cut_retake_bytes[64];
volatile sig_atomic_t cut_retake_length = 0;
// A write to the screen is in progress: a signal that comes now may cut it short.
volatile sig_atomic_t write_in_progress = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t taken = 0;  // the terminal was taken again, for take_wakes()
// The terminal was given back when the program was stopped, and not taken again since.
volatile sig_atomic_t given_away = 0;
// How many times the terminal was taken again; and how many SIGCONTs came, in the foreground
// or not.
std::atomic<unsigned> take_count{0};
std::atomic<unsigned> continue_signals{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

// The actions the program found for the signals it handles.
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

// The signal mask a write waits on the terminal under, from the mask before it held the
// signals: the ending ones come through, the stop signal does not.
sigset_t waiting_mask(const sigset_t& before) {
  sigset_t mask = before;
  sigaddset(&mask, SIGTSTP);
  return mask;
}

// As write(2), with the signal mask waiting in force while the write waits on the terminal;
// where fd does not block, waits for room and fails with EAGAIN.
ssize_t write_waiting_under(int fd, const char* data, size_t size, const sigset_t& waiting) {
  sigset_t held;
  sigprocmask(SIG_SETMASK, &waiting, &held);
  ssize_t n = ::write(fd, data, size);
  int write_errno = errno;
  if (n < 0 && write_errno == EAGAIN) {
    struct pollfd out {
      fd, POLLOUT, 0
    };
    poll(&out, 1, -1);
  }
  sigprocmask(SIG_SETMASK, &held, nullptr);
  errno = write_errno;
  return n;
}

// Writes all of data, unless the output fails, as write_waiting_under waits.
void write_all_waiting_under(int fd, const char* data, size_t length, const sigset_t& waiting) {
  while (length > 0) {
    ssize_t n = write_waiting_under(fd, data, length, waiting);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// Writes what the output takes of data at once; whether it took all of it. The file's flags,
// which the shell shares, are as they were when this returns.
bool write_without_waiting(int fd, const char* data, size_t length) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    length -= static_cast<size_t>(n);
  }
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  return length == 0;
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

// Gives the terminal back from a signal's handler, never waiting on it. After a write cut short,
// or where the bytes that give the screen back do not all fit, the terminal is left within
// what it was sent: what it has not read is discarded, and the bytes for a cut write, which
// place the cursor themselves, follow what it did read. What does not fit even then is dropped.
// Whether the bytes for a cut write were sent.
bool give_back_at_once() {
  bool cut = false;
  if (screen_fd >= 0) {
    cut = write_in_progress != 0 ||
          !write_without_waiting(screen_fd, restore_bytes, static_cast<size_t>(restore_length));
    if (cut) {
      tcflush(screen_fd, TCOFLUSH);
      write_without_waiting(screen_fd, cut_restore_bytes, static_cast<size_t>(cut_restore_length));
    }
  }
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &saved_modes);
  return cut;
}

// Sets what gives the screen back once a write leaves the terminal as after, and what gives it
// back if the write is cut short, with the signals held.
void set_restore_bytes(const TerminalState& after) {
  const bool within_line = after.column == CursorColumn::within_line;
  std::string bytes, cut, retake, cut_retake;
  if (after.use == TerminalUse::drawn_on) {
    auto reset = [](bool new_line) {
      return std::string("\x1b[0m") + (new_line ? "\r\n" : "") + "\x1b[?25h\x1b[?7h";
    };
    bytes = reset(within_line);
    // Cut short, a write may leave the cursor anywhere: it goes where the write would have left
    // it, or where that is not known, to the start of a line of its own.
    cut = reset(true);
    if (after.cursor_row >= 0) {
      char place[32];
      std::snprintf(place, sizeof place, "\x1b[%d;%dH", after.cursor_row + 1, after.cursor_col + 1);
      cut = place + bytes;
    }
    // Taken again, the screen is painted anew.
  } else if (after.use == TerminalUse::unwrapped) {
    // The cursor goes back up to the text's line, and to its column there.
    char back[32];
    std::snprintf(back, sizeof back, "\x1b[A\x1b[%dG\x1b[?7l", std::max(after.cursor_col, 0) + 1);
    bytes = std::string(within_line ? "\r\n" : "") + "\x1b[?7h";
    cut = "\r\n\x1b[?7h";
    retake = within_line ? back : "\x1b[?7l";
    cut_retake = back;
  } else {
    bytes = within_line ? "\n" : "";
    cut = "\n";
  }
  restore_length = 0;
  cut_restore_length = 0;
  retake_length = 0;
  cut_retake_length = 0;
  std::memcpy(restore_bytes, bytes.data(), bytes.size());
  std::memcpy(cut_restore_bytes, cut.data(), cut.size());
  std::memcpy(retake_bytes, retake.data(), retake.size());
  std::memcpy(cut_retake_bytes, cut_retake.data(), cut_retake.size());
  restore_length = static_cast<sig_atomic_t>(bytes.size());
  cut_restore_length = static_cast<sig_atomic_t>(cut.size());
  retake_length = static_cast<sig_atomic_t>(retake.size());
  cut_retake_length = static_cast<sig_atomic_t>(cut_retake.size());
}

void on_ending_signal(int sig, siginfo_t* info, void*) {
  if (terminal_held()) give_back_at_once();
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

// Stops the program as SIGTSTP does by default, so that the shell sees it stopped by it, and
// returns once it is continued, the signal's action and the signal mask as they were. Whether
// the program was stopped: in an orphaned process group the system discards the stop, and the
// program runs on without a SIGCONT.
bool stop_as_suspended() {
  struct sigaction stop {};
  struct sigaction earlier;
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &earlier);
  sigset_t set, before;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  const unsigned continues_before = continue_signals.load(std::memory_order_relaxed);
  sigprocmask(SIG_UNBLOCK, &set, &before);
  raise(SIGTSTP);
  sigset_t pending;
  sigpending(&pending);
  const bool stopped = continue_signals.load(std::memory_order_relaxed) != continues_before ||
                       sigismember(&pending, SIGCONT) == 1;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &earlier, nullptr);
  return stopped;
}

// Sets the terminals' modes (the keys' terminal to the program's, the screen's as they are), as
// a change of modes from the background is: the system finds the program in the terminal's
// background and stops its process group (SIGTTOU) in one step, so that a shell's fg that
// comes at any moment after continues it, and the change is made once it is continued in the
// foreground. False when the system cannot stop it there (its process group is orphaned).
// SIGCONT is let in meanwhile: its handler takes the terminal again before this returns.
bool set_modes_once_in_foreground() {
  struct sigaction stop {};
  struct sigaction earlier;
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  // An ignored or held SIGTTOU would let the change through from the background.
  sigaction(SIGTTOU, &stop, &earlier);
  sigset_t set, before;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  sigaddset(&set, SIGCONT);
  sigprocmask(SIG_UNBLOCK, &set, &before);
  bool foreground = true;
  for (int fd : {saved_fd, screen_fd}) {
    struct termios modes;
    if (fd < 0 || !foreground) continue;
    if (fd == saved_fd)
      modes = raw_modes;
    else if (tcgetattr(fd, &modes) != 0)
      continue;  // not a terminal
    int result;
    do result = tcsetattr(fd, TCSANOW, &modes);
    while (result != 0 && errno == EINTR);
    foreground = result == 0 || errno != EIO;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTTOU, &earlier, nullptr);
  return foreground;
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
  bool cut = false;
  const bool held = terminal_held();
  if (held) {
    cut = give_back_at_once();
    given_away = 1;
  }
  // Continued, SIGCONT takes the terminal again. A stop that did not stop leaves it to be taken
  // at once: the user goes on with the page as it was, the cursor where it stood.
  if (!stop_as_suspended() && given_away) {
    take_terminal_again();
    if (held && screen_fd >= 0) {
      if (cut)
        write_without_waiting(screen_fd, cut_retake_bytes, static_cast<size_t>(cut_retake_length));
      else
        write_without_waiting(screen_fd, retake_bytes, static_cast<size_t>(retake_length));
    }
  }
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

// Handles sig with action, keeping the action found, which an ending signal's handler puts back
// before it raises the signal again. A signal ignored when the program started stays ignored
// where the caller asks: it ends nothing.
void handle(int sig, const struct sigaction& action, WhenIgnored when_ignored) {
  struct sigaction earlier;
  if (handled[sig] || sigaction(sig, &action, &earlier) != 0) return;
  if (when_ignored == WhenIgnored::keep_ignored && !(earlier.sa_flags & SA_SIGINFO) &&
      earlier.sa_handler == SIG_IGN) {
    sigaction(sig, &earlier, nullptr);
    return;
  }
  earlier_actions[sig] = earlier;
  handled[sig] = true;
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

TerminalGuard::Writing::Writing(const TerminalState& after) {
  sigprocmask(SIG_BLOCK, &held_signals(), &old_);
  set_restore_bytes(after);
  write_in_progress = 1;
}

TerminalGuard::Writing::~Writing() {
  write_in_progress = 0;
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

ssize_t TerminalGuard::Writing::write(int fd, const char* bytes, size_t size) const {
  return write_waiting_under(fd, bytes, size, waiting_mask(old_));
}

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
  retake_length = 0;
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
    wait_for_foreground();
    tcsetattr(key_fd, TCSANOW, &raw_modes);
  }
}

TerminalGuard::~TerminalGuard() { give_back(); }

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

bool TerminalGuard::wait_for_foreground() {
  if (given_away == 0 && !in_background()) return true;
  // A shell learns that a job stopped only once every thread of it has: a fg typed meanwhile
  // finds it running, sends it no SIGCONT and sees it stop in the foreground. So a program
  // running in the background (sent on with bg, or started with &) first watches for a while
  // for the foreground to come back, as a fg typed or pasted just after brings it, and only
  // then lets itself be stopped.
  for (auto watched = std::chrono::milliseconds(0); watched < FOREGROUND_WATCH && in_background();
       watched += FOREGROUND_LOOK)
    std::this_thread::sleep_for(FOREGROUND_LOOK);
  if (!set_modes_once_in_foreground()) return false;
  if (given_away) take_terminal_again();
  return true;
}

void TerminalGuard::abandon_output() {
  restore_length = 0;
  cut_restore_length = 0;
  retake_length = 0;
  cut_retake_length = 0;
  if (saved_fd >= 0 && terminal_held()) tcsetattr(saved_fd, TCSANOW, &saved_modes);
}

void TerminalGuard::give_back() {
  if (given_back_) return;
  given_back_ = true;
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held_signals(), &before);
  if (terminal_held()) {
    if (screen_fd >= 0) {
      // A terminal that stops reading now keeps the write waiting, not an ending signal.
      write_in_progress = 1;
      write_all_waiting_under(screen_fd, restore_bytes, static_cast<size_t>(restore_length),
                              waiting_mask(before));
      write_in_progress = 0;
    }
    if (saved_fd >= 0) {
      tcsetattr(saved_fd, TCSANOW, &saved_modes);
      tcflush(saved_fd, TCIFLUSH);  // keys not read are not left for the shell
    }
  }
  restore_length = 0;
  cut_restore_length = 0;
  retake_length = 0;
  cut_retake_length = 0;
  saved_fd = -1;
  screen_fd = -1;
  // The handlers stay: with nothing left to give back, each does what the signal's earlier
  // action does, so that putting those back would only cost a call for every signal.
  sigprocmask(SIG_SETMASK, &before, nullptr);
}
