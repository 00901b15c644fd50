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

uint16_t console_rows(const CONSOLE_SCREEN_BUFFER_INFO* info) {
  int height = info ? window_rows(*info) : 0;
  return static_cast<uint16_t>(height < 1 ? 25 : std::min(height, 255));
}

std::vector<RowBand> write_bands(int first, int last, int cols) {
  const int rows =
      std::max<int>(1, static_cast<int>(WRITE_LIMIT / sizeof(CHAR_INFO)) / std::max(cols, 1));
  std::vector<RowBand> bands;
  for (int top = first; top <= last; top += rows)
    bands.push_back({top, std::min(last, top + rows - 1)});
  return bands;
}

ConsoleDisplay::ConsoleDisplay(HANDLE output) : output_(output) {
  start_known_ = GetConsoleScreenBufferInfo(output_, &start_);
  cursor_known_ = GetConsoleCursorInfo(output_, &cursor_info_);
  // Line feeds and carriage returns move the cursor: teletype text and the scroll before the
  // first frame depend on it. It is every console's mode unless a program turned it off; where
  // the mode cannot be read or set, it stays as the console has it.
  if (GetConsoleMode(output_, &saved_mode_) && !(saved_mode_ & ENABLE_PROCESSED_OUTPUT))
    mode_set_ = SetConsoleMode(output_, saved_mode_ | ENABLE_PROCESSED_OUTPUT);
}

ConsoleDisplay::~ConsoleDisplay() { restore(); }

void ConsoleDisplay::initial_size(uint16_t* rows, uint16_t* cols) {
  std::lock_guard lock(mutex_);
  *rows = console_rows(start_known_ ? &start_ : nullptr);
  *cols = 80;
}

void ConsoleDisplay::teletype(std::string_view text, const ScreenState& screen) {
  std::lock_guard lock(mutex_);
  if (restored_) return;
  screen_ = &screen;
  if (painted_) return;
  std::wstring wide;
  for (char c : text) {
    uint8_t ch = static_cast<uint8_t>(c);
    wide +=
        c == '\n' || c == '\r' ? static_cast<wchar_t>(c) : static_cast<wchar_t>(CP437_GLYPHS[ch]);
  }
  DWORD written = 0;
  if (wide.empty()) return;
  wrote_text_ = true;
  if (!WriteConsoleW(output_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
    failure_ = GetLastError();
}

void ConsoleDisplay::show(const ScreenState& screen, ShowReason reason) {
  std::lock_guard lock(mutex_);
  if (restored_) return;
  screen_ = &screen;
  // A run that drew nothing (a refusal) leaves the console as it was.
  if (reason == ShowReason::before_clear || (screen.draw_count == 0 && !painted_)) return;
  paint(screen, false);
}

void ConsoleDisplay::follow_window(bool buffer_changed) {
  std::lock_guard lock(mutex_);
  if (restored_ || !painted_ || screen_ == nullptr) return;
  CONSOLE_SCREEN_BUFFER_INFO now;
  if (!GetConsoleScreenBufferInfo(output_, &now)) return;
  // Only a change of size moves the screen: the user may have scrolled the window back.
  if (!buffer_changed && window_rows(now) == window_rows_ && window_cols(now) == window_cols_)
    return;
  paint(*screen_, true);
}

bool ConsoleDisplay::painted() {
  std::lock_guard lock(mutex_);
  return painted_;
}

void ConsoleDisplay::paint(const ScreenState& screen, bool replace) {
  CONSOLE_SCREEN_BUFFER_INFO now;
  if (!GetConsoleScreenBufferInfo(output_, &now)) {
    failure_ = GetLastError();
    return;
  }
  if (!painted_ && !scroll_window_away(now)) return;
  // The screen starts at the window's top left, at the first frame and after the window
  // changed its size; a window smaller than the screen shows the part that holds the cursor.
  if (!painted_ || replace || window_rows(now) != window_rows_ ||
      window_cols(now) != window_cols_) {
    origin_ = COORD{now.srWindow.Left, now.srWindow.Top};
    window_rows_ = window_rows(now);
    window_cols_ = window_cols(now);
    replace = true;
  }
  View view;
  view.rows = std::min({int{screen.rows}, window_rows_, now.dwSize.Y - origin_.Y});
  view.cols = std::min({int{screen.cols}, window_cols_, now.dwSize.X - origin_.X});
  if (view.rows <= 0 || view.cols <= 0) return;
  view.top = std::clamp(screen.cursor_row + 1 - view.rows, 0, screen.rows - view.rows);
  view.left = std::clamp(screen.cursor_col + 1 - view.cols, 0, screen.cols - view.cols);
  const bool fresh =
      replace || view != view_ || shown_rows_ != screen.rows || shown_cols_ != screen.cols;
  if (fresh) {
    shown_.assign(size_t{screen.rows} * screen.cols, CHAR_INFO{});
    shown_rows_ = screen.rows;
    shown_cols_ = screen.cols;
    view_ = view;
    blank_left_behind(view.rows, view.cols, now.dwSize);
  }
  std::vector<CHAR_INFO> frame(size_t(view.rows) * view.cols);
  int first = -1, last = -1;
  for (int r = 0; r < view.rows; ++r) {
    for (int c = 0; c < view.cols; ++c) {
      const int row = view.top + r, col = view.left + c;
      CHAR_INFO info = char_info(screen.at(static_cast<uint16_t>(row), static_cast<uint16_t>(col)));
      CHAR_INFO& old = shown_[size_t(row) * screen.cols + col];
      if (fresh || !same(old, info)) {
        if (first < 0) first = r;
        last = r;
      }
      old = info;
      frame[size_t(r) * view.cols + c] = info;
    }
  }
  if (first >= 0) {
    for (const RowBand& band : write_bands(first, last, view.cols)) {
      SMALL_RECT region{origin_.X, static_cast<SHORT>(origin_.Y + band.first),
                        static_cast<SHORT>(origin_.X + view.cols - 1),
                        static_cast<SHORT>(origin_.Y + band.last)};
      const COORD size{static_cast<SHORT>(view.cols),
                       static_cast<SHORT>(band.last - band.first + 1)};
      if (!WriteConsoleOutputW(output_, frame.data() + size_t(band.first) * view.cols, size,
                               COORD{0, 0}, &region))
        failure_ = GetLastError();
    }
  }
  if (fresh) {
    // Nothing of what the window showed before stays beside or under the screen.
    DWORD done = 0;
    for (int r = 0; r < window_rows_ && origin_.Y + r < now.dwSize.Y; ++r) {
      const SHORT row = static_cast<SHORT>(origin_.Y + r);
      const int from = origin_.X + (r < view.rows ? view.cols : 0);
      const int end = std::min<int>(origin_.X + window_cols_, now.dwSize.X);
      if (end <= from) continue;
      const COORD at{static_cast<SHORT>(from), row};
      FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(end - from), at, &done);
      FillConsoleOutputAttribute(output_, 0x07, static_cast<DWORD>(end - from), at, &done);
    }
  }
  painted_ = true;
  covered_ = SMALL_RECT{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + view.cols - 1),
                        static_cast<SHORT>(origin_.Y + view.rows - 1)};
  const int row = std::min(screen.cursor_row - view.top, view.rows - 1);
  const int col = std::min(screen.cursor_col - view.left, view.cols - 1);
  SetConsoleCursorPosition(
      output_, COORD{static_cast<SHORT>(origin_.X + col), static_cast<SHORT>(origin_.Y + row)});
}

void ConsoleDisplay::blank_left_behind(int rows, int cols, COORD size) {
  const int bottom = std::min<int>(covered_.Bottom, size.Y - 1);
  const int right = std::min<int>(covered_.Right, size.X - 1);
  DWORD done = 0;
  auto blank = [&](int row, int from, int to) {
    if (to < from) return;
    const COORD at{static_cast<SHORT>(from), static_cast<SHORT>(row)};
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(to - from + 1), at, &done);
    FillConsoleOutputAttribute(output_, 0x07, static_cast<DWORD>(to - from + 1), at, &done);
  };
  for (int row = covered_.Top; row <= bottom; ++row) {
    if (row < origin_.Y || row >= origin_.Y + rows) {
      blank(row, covered_.Left, right);
    } else {
      blank(row, covered_.Left, std::min(right, origin_.X - 1));
      blank(row, std::max<int>(covered_.Left, origin_.X + cols), right);
    }
  }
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
    failure_ = GetLastError();
    return false;
  }
  return true;
}

void ConsoleDisplay::restore() {
  std::lock_guard lock(mutex_);
  if (restored_) return;
  restored_ = true;
  CONSOLE_SCREEN_BUFFER_INFO now;
  if ((painted_ || wrote_text_) && GetConsoleScreenBufferInfo(output_, &now) &&
      now.dwCursorPosition.X != 0) {
    // The prompt that follows gets a line of its own, after the screen or after the text
    // written before it (Ctrl+C while "Reading..." shows).
    DWORD written = 0;
    WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
  }
  if (cursor_known_) SetConsoleCursorInfo(output_, &cursor_info_);
  if (mode_set_) SetConsoleMode(output_, saved_mode_);
}
