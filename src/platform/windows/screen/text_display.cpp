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
      if (failure_ == 0) failure_ = ERROR_WRITE_FAULT;
      return;
    }
    data += written;
    length -= written;
  }
}

void WindowsTextDisplay::teletype(std::string_view text, const ScreenState&) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\r\n";
      tty_col_ = 0;
    } else if (c == '\r') {
      if (tty_col_ != 0) out += "\r\n";  // a text stream has no way back to the start of the line
      tty_col_ = 0;
    } else {
      const Glyph& glyph = glyphs_[static_cast<uint8_t>(c)];
      out.append(glyph.bytes, glyph.length);
      ++tty_col_;
    }
  }
  write_out(out);
}

void WindowsTextDisplay::show(const ScreenState& screen, ShowReason) {
  if (screen.draw_count == dumped_) return;
  std::string out = tty_col_ != 0 ? "\r\n" : "";
  for (char c : text_lines(screen, glyphs_)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  write_out(out);
  dumped_ = screen.draw_count;
  tty_col_ = 0;
}
