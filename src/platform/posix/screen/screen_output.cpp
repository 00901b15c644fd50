/*
 * Sends a block under one Writing, retrying until all of it is out, and keeps the first error so
 * that later calls return false at once.
 */
#include "screen_output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

bool ScreenOutput::write(std::string_view bytes, const TerminalState& after) {
  if (failure_ || !guard_.wait_for_foreground()) return false;
  TerminalGuard::Writing writing(after);
  while (!bytes.empty()) {
    ssize_t n = fd_ < 0 ? (errno = EBADF, -1) : writing.write(fd_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // Taken before abandon_output(), whose tcsetattr may change errno.
      int error = n < 0 ? errno : EIO;
      guard_.abandon_output();
      if (error == EPIPE) TerminalGuard::raise_default(SIGPIPE);
      failure_ = error;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
