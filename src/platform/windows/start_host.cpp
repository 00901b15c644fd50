// The Windows console host: the console display and keyboard when standard output is a
// console, lines of text otherwise; the drives; the system services.
#include <memory>
#include <optional>

#include "code_page.h"
#include "command_line.h"
#include "console_display.h"
#include "control_hand_over.h"
#include "drive.h"
#include "host.h"
#include "host_error.h"
#include "host_text.h"
#include "keys.h"
#include "own_console.h"
#include "system.h"
#include "text_display.h"
#include "threads.h"
#include "win32.h"

namespace {

// A keyboard for a run that has none: standard output is not a console.
class NoKeyboard : public Keyboard {
 public:
  uint16_t char_in(KBDKEYINFO*) override { return ERROR_KBD_NO_INPUT; }
};

// What Ctrl+C gives back: the console's keyboard (none when there is no console input) and
// display.
struct ConsoleParts {
  ConsoleKeyboard* keyboard = nullptr;
  ConsoleDisplay* display = nullptr;
};

// Never destroyed: the handler may run while the program ends.
HandOver<ConsoleParts>& console_hand_over = *new HandOver<ConsoleParts>;

// Gives the console back and ends the program as Windows ends one on Ctrl+C, on whichever
// thread; a paint in progress on the program's thread is finished first (the display waits
// for it), and nothing is painted after. The first to come ends the process: one that comes
// while it gives the console back (Ctrl+Break as a key and as a signal) waits for that end.
[[noreturn]] void end_on_control_c() {
  static Mutex& ending = *new Mutex;
  ending.lock();
  if (std::optional<ConsoleParts> parts = console_hand_over.take_for_handler()) {
    if (parts->keyboard) parts->keyboard->restore();
    parts->display->restore();
  }
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

BOOL WINAPI on_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  end_on_control_c();
}

class WindowsHost : public Host {
 public:
  WindowsHost() {
    // A drive without its medium (a card reader, a DVD drive) fails as not ready instead of
    // bringing up the system's "No disk" dialog.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
    for (const std::wstring& argument : split_command_line(GetCommandLineW()))
      arguments_.push_back(utf8_from_utf16(argument));

    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    Keyboard* keyboard = &no_keyboard_;
    Display* display = nullptr;
    if (output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
      console_.emplace(output);
      display = &*console_;
      // Keys come from the console even when standard input is redirected.
      HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
      DWORD input_mode = 0;
      if (input == nullptr || input == INVALID_HANDLE_VALUE ||
          !GetConsoleMode(input, &input_mode)) {
        input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        own_input_ = input;
      }
      if (input != INVALID_HANDLE_VALUE) {
        keys_.emplace(
            input, [this](bool buffer_changed) { console_->follow_window(buffer_changed); },
            end_on_control_c);
        keyboard = &*keys_;
        // Started on a console of its own (from Explorer), which closes with the program: the
        // listing, or why there is none, stays until a key.
        if (alone_on_console()) closing_wait_ = ClosingWait{output, input};
      }
      console_hand_over.offer(ConsoleParts{keys_ ? &*keys_ : nullptr, &*console_});
      SetConsoleCtrlHandler(on_control, TRUE);
    } else {
      text_.emplace(output, text_glyphs());
      display = &*text_;
    }
    install_backends(Backends{display, keyboard, &drives_, &system_});
  }

  ~WindowsHost() override { finish(); }

  const std::vector<std::string>& arguments() const override { return arguments_; }

  bool finish() override {
    if (finished_) return write_failure_ == 0;
    finished_ = true;
    finish_screen();
    if (console_) {
      // Ctrl+C came first: its handler is giving the console back and ending the process.
      if (!console_hand_over.take_back())
        for (;;) Sleep(INFINITE);
      if (keys_) keys_->restore();
      console_->restore();
      SetConsoleCtrlHandler(on_control, FALSE);
      write_failure_ = console_->failure();
    }
    if (text_) write_failure_ = text_->failure();
    system_.write_messages();
    if (write_failure_ != 0)
      write_error_line("corvane: cannot write to standard output: " + system_words(write_failure_));
    if (closing_wait_)
      wait_before_closing(closing_wait_->output, closing_wait_->input,
                          console_->painted() ? PromptPlace::bottom_row : PromptPlace::after_text);
    if (own_input_ != INVALID_HANDLE_VALUE) CloseHandle(own_input_);
    return write_failure_ == 0;
  }

 private:
  std::vector<std::string> arguments_;
  std::optional<ConsoleDisplay> console_;
  std::optional<WindowsTextDisplay> text_;
  std::optional<ConsoleKeyboard> keys_;
  NoKeyboard no_keyboard_;
  HANDLE own_input_ = INVALID_HANDLE_VALUE;
  // The console to wait on before the program ends, where it is the program's own.
  struct ClosingWait {
    HANDLE output, input;
  };
  std::optional<ClosingWait> closing_wait_;
  WindowsDrives drives_;
  WindowsSystem system_;
  bool finished_ = false;
  DWORD write_failure_ = 0;  // why standard output could not be written, where it could not
};

}  // namespace

std::unique_ptr<Host> start_host(int, char**) { return std::make_unique<WindowsHost>(); }
