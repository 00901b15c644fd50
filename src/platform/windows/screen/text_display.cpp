/*
 * Sends teletype text and screens to a handle as bytes. The TextStream formats both, and write_out
 * repeats WriteFile until everything is written. The first failure is kept and stops later writes,
 * while a vanished reader ends the process.
 */
#include "text_display.h"

#include <algorithm>

bool reader_gone(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

void WindowsTextDisplay::initial_size(uint16_t* rows, uint16_t* cols) {
  *rows = 25;
  *cols = 80;
}

void WindowsTextDisplay::write_out(const std::string& bytes) {
  const char* data = bytes.data();
  size_t length = bytes.size();
  while (length > 0 && failure_ == 0) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
    if (!WriteFile(output_, data, chunk, &written, nullptr) || written == 0) {
      failure_ = GetLastError();
      // Nobody reads what is left: the run ends here, as a closed pipe ends it on POSIX.
      if (reader_gone(failure_)) ExitProcess(READER_GONE_STATUS);
      // A write of zero bytes can report success and leave no error code; failure_ must still
      // become nonzero, since 0 means no failure.
      if (failure_ == 0) failure_ = ERROR_WRITE_FAULT;
      return;
    }
    data += written;
    length -= written;
  }
}

void WindowsTextDisplay::teletype(std::string_view text, const ScreenState&) {
  std::string out;
  stream_.teletype(text, out);
  write_out(out);
}

void WindowsTextDisplay::show(const ScreenState& screen, ShowReason) {
  std::string out;
  stream_.show(screen, out);
  if (!out.empty()) write_out(out);
}
