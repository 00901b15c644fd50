#include "keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

TerminalKeyboard::TerminalKeyboard(int fd, Charset charset, TerminalGuard& guard,
                                   std::function<void(const Wakes&)> on_wake)
    : fd_(fd), decoder_(charset), guard_(guard), on_wake_(std::move(on_wake)) {}

ssize_t TerminalKeyboard::read_letting_wakes_in(uint8_t* bytes, size_t size,
                                                const sigset_t& waiting) {
  // A read from the terminal's background stops the program (SIGTTIN). With the continue's
  // handler held back, the read would go on after a continue with the terminal not taken
  // again; let in, the handler takes it, and the read ends in EINTR so that the wait repaints.
  sigset_t held;
  sigprocmask(SIG_SETMASK, &waiting, &held);
  ssize_t n = ::read(fd_, bytes, size);
  const int read_errno = errno;
  sigprocmask(SIG_SETMASK, &held, nullptr);
  errno = read_errno;
  return n;
}

void TerminalKeyboard::end_input() {
  input_ended_ = true;
  decoder_.timeout();
}

uint16_t TerminalKeyboard::char_in(KBDKEYINFO* key) {
  if (fd_ < 0) return ERROR_KBD_NO_INPUT;
  TerminalGuard::HoldWakes held;
  const sigset_t waiting = guard_.wait_mask();
  for (;;) {
    if (auto decoded = decoder_.next()) {
      *key = *decoded;
      return NO_ERROR;
    }
    if (input_ended_) return ERROR_KBD_NO_INPUT;
    // From the background the terminal is not the program's to wait on: it is stopped there
    // until it is brought back. An orphaned process group, which is not stopped, can read no
    // key from there.
    if (!guard_.wait_for_foreground()) {
      end_input();
      continue;
    }
    Wakes wakes = guard_.take_wakes();
    if (wakes.resized || wakes.taken_again) on_wake_(wakes);
    struct pollfd in {
      fd_, POLLIN, 0
    };
    struct timespec escape_wait {
      0, ESCAPE_TIMEOUT_MS * 1000000L
    };
    int ready = ppoll(&in, 1, decoder_.pending() ? &escape_wait : nullptr, &waiting);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      decoder_.timeout();
      continue;
    }
    uint8_t bytes[256];
    ssize_t n = ready < 0 ? -1 : read_letting_wakes_in(bytes, sizeof bytes, waiting);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // End of input or a terminal that went away.
      end_input();
      continue;
    }
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
  }
}
