// What the signal handlers need to give the terminal back: its saved modes and the bytes that
// restore its screen, kept where a handler can reach them without locks.
#pragma once

#include <csignal>

// Whether the program has drawn on the terminal's screen (colours, cursor, autowrap changed).
enum class TerminalUse { untouched, drawn_on };
// Where the terminal's cursor stands: at the start of a line, or within one.
enum class CursorColumn { line_start, within_line };

// What came in by signal while the program was not looking.
struct Wakes {
  bool resized = false;    // the terminal changed its size
  bool continued = false;  // the program was stopped and continued
};

class TerminalGuard {
 public:
  // Puts the terminal of key_fd (when not -1) in a mode without line buffering or echo, keeping
  // signals and output processing, and installs handlers that give the terminal back on
  // SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGTSTP (taking it again on SIGCONT). With
  // watch_resizes, SIGWINCH is noted, and held back except while wait_mask() is in force. One
  // may exist at a time.
  TerminalGuard(int key_fd, bool watch_resizes);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // What gives the screen back, from what has been written so far.
  void set_restore_bytes(TerminalUse use, CursorColumn column);
  // The signal mask to wait for input under: the one in force, with resizes let in.
  sigset_t wait_mask() const;
  // The signals noted since the last call.
  Wakes take_wakes();
  // Output can no longer be written: nothing more is sent at the end, the modes are restored.
  void abandon_output();
  // Gives the terminal back as it was found: the restore bytes written, the modes restored,
  // unread input dropped, the default handlers back. Once; later calls do nothing.
  void give_back();

  // Ends or stops the program now as the signal does by default.
  static void raise_default(int sig);

  // Holds the signals that give the terminal back while it lives, so that none cuts an escape
  // sequence in two.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    sigset_t old_;
  };

 private:
  bool given_back_ = false;
};
