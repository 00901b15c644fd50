/*
 * Finds out whether the program has its console to itself and holds that console open until a key
 * is pressed. wait_before_closing picks one of two ways to prompt: over saved cells of the bottom
 * row, or as ordinary text at the cursor. Both wait through wait_for_key and then remove the
 * prompt.
 */
#include "own_console.h"

#include <algorithm>
#include <string>
#include <vector>

#include "keys.h"

namespace {

void wait_for_key(HANDLE input) {
  FlushConsoleInputBuffer(input);
  for (bool key = false; !key;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count)) return;
    // Key releases and lone modifiers give no keys, so letting go of Enter or pressing Shift does
    // not end the wait.
    key = count == 1 && record.EventType == KEY_EVENT &&
          !keys_from_event(record.Event.KeyEvent).empty();
  }
}

void on_bottom_row(HANDLE output, HANDLE input, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  // The prompt has 34 characters: an 80-column window takes them all, in columns 0 to 33 when its
  // left edge is 0, while a 20-column window shows the first 20.
  const SHORT width = static_cast<SHORT>(
      std::min<int>(int(CLOSING_PROMPT.size()), info.srWindow.Right - info.srWindow.Left + 1));
  const COORD size{width, 1};
  SMALL_RECT region{info.srWindow.Left, info.srWindow.Bottom,
                    static_cast<SHORT>(info.srWindow.Left + width - 1), info.srWindow.Bottom};
  std::vector<CHAR_INFO> before(static_cast<size_t>(width));
  // A copy, because the console call overwrites the rectangle it is given with the cells it
  // actually used.
  SMALL_RECT read = region;
  const bool saved = ReadConsoleOutputW(output, before.data(), size, COORD{0, 0}, &read);
  if (!saved)
    for (CHAR_INFO& cell : before) {
      cell.Char.UnicodeChar = L' ';
      cell.Attributes = 0x07;
    }
  std::vector<CHAR_INFO> prompt(static_cast<size_t>(width));
  for (SHORT i = 0; i < width; ++i) {
    prompt[i].Char.UnicodeChar = CLOSING_PROMPT[i];
    prompt[i].Attributes = 0x0F;
  }
  SMALL_RECT written = region;
  WriteConsoleOutputW(output, prompt.data(), size, COORD{0, 0}, &written);
  SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(region.Left + width), region.Top});
  wait_for_key(input);
  written = region;
  WriteConsoleOutputW(output, before.data(), size, COORD{0, 0}, &written);
  SetConsoleCursorPosition(output, info.dwCursorPosition);
}

void after_text(HANDLE output, HANDLE input, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  DWORD done = 0;
  if (info.dwCursorPosition.X != 0) WriteConsoleW(output, L"\r\n", 2, &done, nullptr);
  SetConsoleTextAttribute(output, 0x0F);
  WriteConsoleW(output, CLOSING_PROMPT.data(), static_cast<DWORD>(CLOSING_PROMPT.size()), &done,
                nullptr);
  // Put back before the blanks are written, so they take the old colours and not the prompt's.
  SetConsoleTextAttribute(output, info.wAttributes);
  wait_for_key(input);
  const std::wstring blank = L"\r" + std::wstring(CLOSING_PROMPT.size(), L' ') + L"\r";
  WriteConsoleW(output, blank.data(), static_cast<DWORD>(blank.size()), &done, nullptr);
}

}  // namespace

bool alone_on_console() {
  DWORD processes[2];
  // The call returns the number of attached processes even when the array is too small, and 0 on
  // failure, so two slots suffice and a failure counts as not alone.
  return GetConsoleProcessList(processes, 2) == 1;
}

void wait_before_closing(HANDLE output, HANDLE input, PromptPlace place) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return;
  // A cursor on the bottom row past its start would be under the prompt.
  if (place == PromptPlace::bottom_row &&
      (info.dwCursorPosition.Y < info.srWindow.Bottom || info.dwCursorPosition.X == 0))
    on_bottom_row(output, input, info);
  else
    after_text(output, input, info);
}
