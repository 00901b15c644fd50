// Ctrl+C, Ctrl+Break and the closing of the console window while the program has the console:
// the console given back, and the program ended as Windows ends one on Ctrl+C.
#pragma once

#include "console_display.h"
#include "keys.h"

// Gives the console back (the parts a ControlCHandler holds, if it still holds them) and ends
// the program with STATUS_CONTROL_C_EXIT, on whichever thread; a paint in progress on the
// program's thread is finished first (the display waits for it), and nothing is painted after.
// The first to come ends the process: one that comes while it gives the console back
// (Ctrl+Break as a key and as a signal) waits for that end.
[[noreturn]] void end_on_control_c();

// While it lives, the console's handler of Ctrl+C, Ctrl+Break and the window's closing ends the
// program by end_on_control_c, giving back the keyboard (none when there is no console input)
// and the display. One may exist at a time; take_back() comes before it goes.
class ControlCHandler {
 public:
  ControlCHandler(ConsoleKeyboard* keyboard, ConsoleDisplay& display);
  ~ControlCHandler();
  ControlCHandler(const ControlCHandler&) = delete;
  ControlCHandler& operator=(const ControlCHandler&) = delete;

  // Takes the keyboard and display back from the handler's reach, for the program to give them
  // back. Where Ctrl+C came first it never returns: the handler is giving them back and ending
  // the process.
  void take_back();
};
