#include "host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cp437.h"

namespace {

// What the signal handlers need, kept where they can reach it without locks.
int saved_fd = -1;
struct termios saved_modes;
struct termios raw_modes;
// The bytes that give the screen back at this moment; rebuilt after every write.
char restore_bytes[64];
volatile sig_atomic_t restore_length = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

constexpr int FATAL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
  if (restore_length > 0) write_raw(STDOUT_FILENO, restore_bytes, static_cast<size_t>(restore_length));
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &saved_modes);
}

// Lets a signal do what it does by default (end or stop the program), now.
void raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void on_fatal_signal(int sig) {
  give_back_terminal();
  raise_default(sig);
}

void on_stop_signal(int) {
  int saved_errno = errno;
  give_back_terminal();
  raise_default(SIGTSTP);
  // Continued: take the terminal again; the screen is repainted when the program next shows it.
  struct sigaction action{};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &raw_modes);
  continued = 1;
  errno = saved_errno;
}

void on_resize(int) { resized = 1; }

// Signals are held back while a frame is written, so none cuts an escape sequence in two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : FATAL_SIGNALS) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

void set_restore_bytes(bool terminal_started, bool cursor_at_line_start) {
  std::string bytes;
  if (terminal_started) {
    bytes = "\x1b[0m";
    if (!cursor_at_line_start) bytes += "\r\n";
    bytes += "\x1b[?25h\x1b[?7h";
  } else if (!cursor_at_line_start) {
    bytes = "\n";
  }
  restore_length = 0;
  std::memcpy(restore_bytes, bytes.data(), bytes.size());
  restore_length = static_cast<sig_atomic_t>(bytes.size());
}

}  // namespace

HostTerminal::HostTerminal(const HostMode& mode)
    : mode_(mode),
      renderer_(mode.charset, mode.colours),
      size_(mode.terminal),
      decoder_(mode.charset) {
  if (mode.keys == KeySource::standard_input) {
    key_fd_ = STDIN_FILENO;
  } else if (mode.keys == KeySource::controlling_terminal) {
    key_fd_ = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    own_key_fd_ = key_fd_ >= 0;
  }
  if (key_fd_ >= 0 && tcgetattr(key_fd_, &saved_modes) == 0) {
    raw_modes = saved_modes;
    raw_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    saved_fd = key_fd_;
    tcsetattr(key_fd_, TCSANOW, &raw_modes);
  }
  restore_length = 0;
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = on_fatal_signal;
  for (int sig : FATAL_SIGNALS) sigaction(sig, &action, nullptr);
  action.sa_handler = on_stop_signal;
  sigaction(SIGTSTP, &action, nullptr);
  if (mode.screen == ScreenMode::terminal) {
    action.sa_handler = on_resize;
    sigaction(SIGWINCH, &action, nullptr);
    // Resizes are taken while waiting for a key, where ppoll lets them in.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    sigprocmask(SIG_BLOCK, &set, nullptr);
  }
}

HostTerminal::~HostTerminal() {
  restore();
  if (own_key_fd_) ::close(key_fd_);
}

void HostTerminal::initial_size(uint16_t* rows, uint16_t* cols) {
  *rows = mode_.rows;
  *cols = mode_.cols;
}

void HostTerminal::write_out(const std::string& bytes) {
  SignalsHeld held;
  const char* data = bytes.data();
  size_t length = bytes.size();
  while (length > 0) {
    ssize_t n = mode_.output_closed ? (errno = EBADF, -1) : ::write(STDOUT_FILENO, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
      continue;
    }
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      restore_length = 0;
      if (saved_fd >= 0) tcsetattr(saved_fd, TCSANOW, &saved_modes);
      if (err == EPIPE) {
        // A reader that went away ends the program as the broken pipe itself would.
        raise_default(SIGPIPE);
      }
      std::fprintf(stderr, "corvane: cannot write to standard output: %s\n", std::strerror(err));
      std::_Exit(2);
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void HostTerminal::paint(const ScreenState& screen) {
  std::string out;
  if (!renderer_.painted()) out += "\x1b[?7l";  // autowrap off for a first or fresh frame
  renderer_.render(screen, size_, out);
  if (out.empty()) return;
  started_ = true;
  write_out(out);
  tty_col_ = 0;
  set_restore_bytes(true, screen.cursor_col == 0);
}

void HostTerminal::teletype(std::string_view text, const ScreenState&) {
  if (mode_.screen == ScreenMode::terminal && renderer_.painted()) return;  // drawn with the screen
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += '\n';
      tty_col_ = 0;
    } else if (c == '\r') {
      if (mode_.screen == ScreenMode::terminal) {
        out += '\r';
      } else if (tty_col_ != 0) {
        out += '\n';  // a text stream has no way back to the start of the line
      }
      tty_col_ = 0;
    } else {
      append_glyph(out, static_cast<uint8_t>(c), mode_.charset);
      ++tty_col_;
    }
  }
  write_out(out);
  set_restore_bytes(started_, tty_col_ == 0);
}

void HostTerminal::show(const ScreenState& screen, ShowReason reason) {
  if (mode_.screen == ScreenMode::terminal) {
    // A run that drew nothing (a refusal) leaves the terminal untouched.
    bool drawn = screen.drawn != 0 || started_;
    if (reason != ShowReason::before_clear && drawn) paint(screen);
    return;
  }
  if (screen.drawn == dumped_) return;
  std::string out = tty_col_ != 0 ? "\n" : "";
  out += text_lines(screen, mode_.charset);
  write_out(out);
  dumped_ = screen.drawn;
  tty_col_ = 0;
  set_restore_bytes(false, true);
}

void HostTerminal::handle_signals() {
  if (!resized && !continued) return;
  if (resized) {
    TerminalSize now = read_terminal_size();
    size_ = terminal_size(now.rows, now.cols);
  }
  resized = 0;
  continued = 0;
  if (started_) {
    renderer_.invalidate();
    paint(screen_state());
  }
}

uint16_t HostTerminal::char_in(KBDKEYINFO* key) {
  if (key_fd_ < 0) return ERROR_KBD_NO_INPUT;
  sigset_t waiting;
  sigprocmask(SIG_SETMASK, nullptr, &waiting);
  sigdelset(&waiting, SIGWINCH);
  for (;;) {
    if (auto decoded = decoder_.next()) {
      *key = *decoded;
      return NO_ERROR;
    }
    if (input_ended_) return ERROR_KBD_NO_INPUT;
    handle_signals();
    struct pollfd in{key_fd_, POLLIN, 0};
    struct timespec escape_wait{0, ESCAPE_TIMEOUT_MS * 1000000L};
    int ready = ppoll(&in, 1, decoder_.pending() ? &escape_wait : nullptr, &waiting);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      decoder_.timeout();
      continue;
    }
    uint8_t bytes[256];
    ssize_t n = ready < 0 ? -1 : ::read(key_fd_, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // End of input or a terminal that went away: no key will ever come.
      input_ended_ = true;
      decoder_.timeout();
      continue;
    }
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
  }
}

void HostTerminal::restore() {
  if (restored_) return;
  restored_ = true;
  {
    SignalsHeld held;
    if (restore_length > 0)
      write_raw(STDOUT_FILENO, restore_bytes, static_cast<size_t>(restore_length));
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
