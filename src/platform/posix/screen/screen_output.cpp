#include "screen_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

bool ScreenOutput::write(std::string_view bytes, TerminalUse use, CursorColumn column) {
  if (failure_ || !guard_.wait_for_foreground(TerminalAccess::write)) return false;
  TerminalGuard::Hold held;
  while (!bytes.empty()) {
    ssize_t n = fd_ < 0 ? (errno = EBADF, -1) : ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd out {
        fd_, POLLOUT, 0
      };
      poll(&out, 1, -1);
      continue;
    }
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      guard_.abandon_output();
      if (error == EPIPE) TerminalGuard::raise_default(SIGPIPE);
      failure_ = error;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  guard_.set_restore_bytes(use, column);
  return true;
}
