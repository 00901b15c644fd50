/*
 * Funnels console control signals into one shutdown path. The constructor offers keyboard and
 * display through a hand-over that is never destroyed, then registers the handler. A signal takes
 * whatever is still on offer, restores it and exits the process.
 */
#include "control_c.h"

#include <optional>

#include "control_hand_over.h"
#include "threads.h"
#include "win32.h"

namespace {

// What Ctrl+C gives back.
struct ConsoleParts {
  ConsoleKeyboard* keyboard = nullptr;
  ConsoleDisplay* display = nullptr;
};

// Never destroyed: the handler may run while the program ends.
HandOver<ConsoleParts>& console_hand_over = *new HandOver<ConsoleParts>;

BOOL WINAPI on_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  end_on_control_c();
}

}  // namespace

void end_on_control_c() {
  static Mutex& ending = *new Mutex;
  // Never unlocked: a second caller blocks here until ExitProcess ends it, so the parts are
  // restored by one thread.
  ending.lock();
  if (std::optional<ConsoleParts> parts = console_hand_over.take_for_handler()) {
    if (parts->keyboard) parts->keyboard->restore();
    parts->display->restore();
  }
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

ControlCHandler::ControlCHandler(ConsoleKeyboard* keyboard, ConsoleDisplay& display) {
  // Offered before the handler is registered, so a signal arriving at once already finds the
  // parts.
  console_hand_over.offer(ConsoleParts{keyboard, &display});
  SetConsoleCtrlHandler(on_control, TRUE);
}

ControlCHandler::~ControlCHandler() { SetConsoleCtrlHandler(on_control, FALSE); }

void ControlCHandler::take_back() {
  if (!console_hand_over.take_back())
    for (;;) Sleep(INFINITE);
}
