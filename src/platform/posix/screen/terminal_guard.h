// What the signal handlers need to give the terminal back: its saved modes and the bytes that
// restore its screen, kept where a handler can reach them without locks.
//
// The terminal is touched only while the program is in its foreground process group. From the
// background a write to it or a change of its modes would stop the program (SIGTTOU), so there
// the program neither gives the terminal back nor takes it again, and a signal that ends it
// ends it at once. A program that wants the terminal from the background lets itself be
// stopped there, as a background reader or writer is, until it is brought to the foreground.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>

// What the program has done to the terminal's screen: written text alone, written text with
// autowrap turned off, or drawn on it (colours, cursor, autowrap changed).
enum class TerminalUse { untouched, unwrapped, drawn_on };
// Where the terminal's cursor stands: at the start of a line, or within one.
enum class CursorColumn { line_start, within_line };

// Where a write to the screen leaves the terminal.
struct TerminalState {
  TerminalUse use = TerminalUse::untouched;
  CursorColumn column = CursorColumn::line_start;
  // The cursor's row and column on the terminal (from 0) when the write places the cursor
  // itself; -1 when it does not. For text with autowrap off, the column alone.
  int cursor_row = -1;
  int cursor_col = -1;
};

// What came in by signal while the program was not looking.
struct Wakes {
  bool resized = false;      // the terminal changed its size
  bool taken_again = false;  // the program took the terminal again after giving it back
};

class TerminalGuard {
 public:
  // Puts the terminal of key_fd (when not -1) in a mode without line buffering or echo, keeping
  // signals and output processing; the bytes that give the screen back go to screen_fd (when
  // not -1). Every signal whose default action ends a process, and that was not ignored when
  // the program started, gives the terminal back and then ends the program as it would have.
  // A handler never waits on the terminal: a terminal that stops reading (a frozen window, a
  // stalled link) holds back no signal; see Writing.
  // SIGTSTP gives the terminal back and stops the program; SIGCONT in the foreground takes the
  // terminal again, and so does a stop that did not stop (in an orphaned process group the
  // system discards it), which also takes back the line the cursor went to for the shell. With
  // watch_resizes, SIGWINCH is noted. Resizes are held back except while wait_mask() is in force;
  // so are continues and stops within a HoldWakes. One may exist at a time.
  TerminalGuard(int key_fd, int screen_fd, bool watch_resizes);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // The signal mask to wait for input under: the one in force, with resizes, continues and stops
  // let in.
  sigset_t wait_mask() const;
  // The signals noted since the last call.
  Wakes take_wakes();
  // How many times the program has taken the terminal again; each time the terminal may show
  // what others wrote, at another size.
  unsigned taken_again() const;
  // While the program is in the background, lets the system stop it as a change of the
  // terminal's modes from there is stopped (SIGTTOU), again each time it is continued there,
  // and takes the terminal again once it is in the foreground if it has not been taken since
  // it was given back (a shell's fg continues only a job that is stopped). True once it is in
  // the foreground (or the terminal has no foreground process group); false when the system
  // does not stop it (its process group is orphaned), so that it is still in the background.
  bool wait_for_foreground();
  // Output can no longer be written: nothing more is sent at the end, the modes are restored.
  void abandon_output();
  // Gives the terminal back as it was found: the restore bytes written, the modes restored,
  // unread input dropped. Once; later calls do nothing. The signals' handlers then act as the
  // actions the program found for them.
  void give_back();

  // Ends or stops the program now as the signal does by default.
  static void raise_default(int sig);

  // A write to the screen, for as long as it lives. The bytes that give the screen back are set
  // first, for where the write leaves the terminal (after); the signals that give the terminal
  // back are held meanwhile, but for the ending ones while write() waits on the terminal. One
  // of those then cuts the write short: its handler discards what the terminal has not read
  // (the system's queue for it), so that nothing more of the write reaches it, and sends the
  // bytes that give it back with the cursor placed where the write would have left it. The
  // stop signal waits for the write's end, so that the program is never stopped with one cut.
  class Writing {
   public:
    explicit Writing(const TerminalState& after);
    ~Writing();
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

    // As write(2) of bytes to fd. Where fd does not block, waits for room and fails with EAGAIN
    // to be called again.
    ssize_t write(int fd, const char* bytes, size_t size) const;

   private:
    sigset_t old_;
  };

  // Holds back continues, stops and resizes while it lives, except while wait_mask() is in
  // force: a waiter that looks at the wakes before it waits then misses none.
  class HoldWakes {
   public:
    HoldWakes();
    ~HoldWakes();
    HoldWakes(const HoldWakes&) = delete;
    HoldWakes& operator=(const HoldWakes&) = delete;

   private:
    sigset_t old_;
  };

 private:
  bool given_back_ = false;
};
