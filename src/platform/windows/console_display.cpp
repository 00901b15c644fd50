#include "console_display.h"

#include <algorithm>
#include <string>

#include "cp437.h"

namespace {

CHAR_INFO char_info(const Cell& cell) {
  CHAR_INFO info;
  char32_t glyph = cell.ch == 0 ? U' ' : CP437_GLYPHS[cell.ch];
  info.Char.UnicodeChar = static_cast<WCHAR>(glyph);
  info.Attributes = cell.attr;
  return info;
}

bool same(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

int window_rows(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return info.srWindow.Bottom - info.srWindow.Top + 1;
}

int window_cols(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace

ConsoleDisplay::ConsoleDisplay(HANDLE output) : output_(output) {
  GetConsoleScreenBufferInfo(output_, &start_);
  GetConsoleCursorInfo(output_, &cursor_info_);
  GetConsoleMode(output_, &saved_mode_);
  // Line feeds and carriage returns move the cursor: teletype text and the scroll before the
  // first frame depend on it.
  SetConsoleMode(output_, saved_mode_ | ENABLE_PROCESSED_OUTPUT);
}

ConsoleDisplay::~ConsoleDisplay() { restore(); }

void ConsoleDisplay::initial_size(uint16_t* rows, uint16_t* cols) {
  int height = window_rows(start_);
  *rows = static_cast<uint16_t>(height < 1 ? 25 : std::min(height, 255));
  *cols = 80;
}

void ConsoleDisplay::teletype(std::string_view text, const ScreenState&) {
  if (painted_) return;
  std::wstring wide;
  for (char c : text) {
    uint8_t ch = static_cast<uint8_t>(c);
    wide +=
        c == '\n' || c == '\r' ? static_cast<wchar_t>(c) : static_cast<wchar_t>(CP437_GLYPHS[ch]);
  }
  DWORD written = 0;
  if (!wide.empty() &&
      !WriteConsoleW(output_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
    failed_ = true;
}

void ConsoleDisplay::show(const ScreenState& screen, ShowReason reason) {
  // A run that drew nothing (a refusal) leaves the console as it was.
  if (reason == ShowReason::before_clear || (screen.draw_count == 0 && !painted_)) return;
  paint(screen);
}

void ConsoleDisplay::paint(const ScreenState& screen) {
  CONSOLE_SCREEN_BUFFER_INFO now;
  if (!GetConsoleScreenBufferInfo(output_, &now)) {
    failed_ = true;
    return;
  }
  if (!painted_ && !scroll_window_away(now)) return;
  const bool fresh = !painted_ || shown_rows_ != screen.rows || shown_cols_ != screen.cols;
  if (!painted_) origin_ = now.srWindow.Top;
  const int rows = std::min<int>(screen.rows, now.dwSize.Y - origin_);
  const int cols = std::min<int>(screen.cols, now.dwSize.X);
  if (rows <= 0 || cols <= 0) return;
  if (fresh) {
    shown_.assign(size_t{screen.rows} * screen.cols, CHAR_INFO{});
    shown_rows_ = screen.rows;
    shown_cols_ = screen.cols;
  }
  std::vector<CHAR_INFO> frame(size_t(rows) * cols);
  int first = -1, last = -1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      CHAR_INFO info = char_info(screen.at(static_cast<uint16_t>(r), static_cast<uint16_t>(c)));
      CHAR_INFO& old = shown_[size_t(r) * screen.cols + c];
      if (fresh || !same(old, info)) {
        if (first < 0) first = r;
        last = r;
      }
      old = info;
      frame[size_t(r) * cols + c] = info;
    }
  }
  if (first >= 0) {
    SMALL_RECT region{0, static_cast<SHORT>(origin_ + first), static_cast<SHORT>(cols - 1),
                      static_cast<SHORT>(origin_ + last)};
    if (!WriteConsoleOutputW(output_, frame.data(),
                             COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)},
                             COORD{0, static_cast<SHORT>(first)}, &region))
      failed_ = true;
  }
  if (!painted_) {
    // Nothing of what the window showed before stays beside or under the screen.
    DWORD done = 0;
    for (int r = 0; r < window_rows(now); ++r) {
      SHORT row = static_cast<SHORT>(now.srWindow.Top + r);
      int from = row < origin_ + rows ? cols : 0;
      DWORD length = static_cast<DWORD>(std::max(0, window_cols(now) + now.srWindow.Left - from));
      if (length == 0) continue;
      FillConsoleOutputCharacterW(output_, L' ', length, COORD{static_cast<SHORT>(from), row},
                                  &done);
      FillConsoleOutputAttribute(output_, 0x07, length, COORD{static_cast<SHORT>(from), row},
                                 &done);
    }
  }
  painted_ = true;
  int row = std::min<int>(screen.cursor_row, rows - 1);
  int col = std::min<int>(screen.cursor_col, cols - 1);
  SetConsoleCursorPosition(output_,
                           COORD{static_cast<SHORT>(col), static_cast<SHORT>(origin_ + row)});
}

bool ConsoleDisplay::scroll_window_away(CONSOLE_SCREEN_BUFFER_INFO& now) {
  // Line feeds from the window's bottom row, one for each of its rows: the console moves its
  // window down the buffer with the cursor, or scrolls the buffer up at its end, and a console
  // drawn on a terminal sends those lines to the terminal's scrollback.
  DWORD written = 0;
  std::wstring feeds(static_cast<size_t>(window_rows(now)), L'\n');
  if (!SetConsoleCursorPosition(output_, COORD{0, now.srWindow.Bottom}) ||
      !WriteConsoleW(output_, feeds.data(), static_cast<DWORD>(feeds.size()), &written, nullptr) ||
      !GetConsoleScreenBufferInfo(output_, &now)) {
    failed_ = true;
    return false;
  }
  return true;
}

void ConsoleDisplay::restore() {
  if (restored_) return;
  restored_ = true;
  CONSOLE_SCREEN_BUFFER_INFO now;
  if (painted_ && GetConsoleScreenBufferInfo(output_, &now) && now.dwCursorPosition.X != 0) {
    // The prompt that follows gets a line of its own.
    DWORD written = 0;
    WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
  }
  SetConsoleCursorInfo(output_, &cursor_info_);
  SetConsoleMode(output_, saved_mode_);
}
