/*
 * Chooses between console and plain text output, wires up keys and Ctrl+C for a console, and
 * undoes this in a fixed order at the end.
 */
#include "console.h"

#include "code_page.h"
#include "own_console.h"

Console::Console() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails on a handle that is not a console, which is how a pipe or file is
  // recognized.
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) {
    text_.emplace(output, text_glyphs());
    display_ = &*text_;
    return;
  }
  console_.emplace(output);
  display_ = &*console_;
  // Keys come from the console even when standard input is redirected.
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD input_mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &input_mode)) {
    input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
    // Remembered so that the destructor closes only a handle opened here, never the standard one.
    own_input_ = input;
  }
  if (input != INVALID_HANDLE_VALUE) {
    keys_.emplace(
        input, [this](bool buffer_changed) { console_->follow_window(buffer_changed); },
        end_on_control_c);
    keyboard_ = &*keys_;
    if (alone_on_console()) closing_wait_ = ClosingWait{output, input};
  }
  control_c_.emplace(keys_ ? &*keys_ : nullptr, *console_);
}

Console::~Console() {
  restore();
  // The keyboard was given the input handle, so it goes before that handle is closed.
  keys_.reset();
  if (own_input_ != INVALID_HANDLE_VALUE) CloseHandle(own_input_);
}

DWORD Console::restore() {
  if (restored_) return failure_;
  restored_ = true;
  if (console_) {
    control_c_->take_back();
    if (keys_) keys_->restore();
    console_->restore();
    // The handler was given keys_ and console_, so it is destroyed while both still exist.
    control_c_.reset();
    failure_ = console_->failure();
  }
  if (text_) failure_ = text_->failure();
  return failure_;
}

void Console::wait_before_closing() {
  if (closing_wait_)
    ::wait_before_closing(closing_wait_->output, closing_wait_->input,
                          console_->painted() ? PromptPlace::bottom_row : PromptPlace::after_text);
}
