// The cell screen in a Windows console, drawn with the classic cell API.
#pragma once

#include <vector>

#include "backends.h"
#include "threads.h"
#include "win32.h"

// The screen's rows of a console window when the program starts: the window's rows, at most
// 255; 25 when the console does not say (info is null: the query failed) or says none.
uint16_t console_rows(const CONSOLE_SCREEN_BUFFER_INFO* info);

// Rows first to last (inclusive) of cols cells, cut into bands that one WriteConsoleOutputW
// each writes: at most WRITE_LIMIT bytes of cells a call, since consoles before Windows 8 take
// at most about 64 KB in one (80 columns by 255 rows are 81,600 bytes).
inline constexpr size_t WRITE_LIMIT = 32 * 1024;
struct RowBand {
  int first = 0, last = 0;
  bool operator==(const RowBand&) const = default;
};
std::vector<RowBand> write_bands(int first, int last, int cols);

// Shows the screen in the console window's rows from the window's top, writing only the rows
// that changed since the last show (one rectangle from the first to the last of them) and the
// attribute byte unchanged as the cell's attribute word. Before the first frame what the window
// shows is scrolled up into the buffer above it, so nothing the user had on screen is painted
// over; a run that never draws leaves the console as it was. A window smaller than the screen
// shows the part of it that holds the cursor; after the window changed its size the screen is
// repainted at the window's top left, and what it covered before and covers no more is blanked,
// so that nothing of an earlier page stays beside or under it. Teletype text before the first frame
// goes to the console at its cursor; afterwards it is drawn with the screen. The listing stays in
// the screen buffer afterwards.
//
// Every call may come from another thread than the program's (the Ctrl+C handler gives the
// console back on a thread of its own): each waits for the one in progress, and once the
// console is given back, none touches it again.
class ConsoleDisplay : public Display {
 public:
  // output must be a console screen buffer handle.
  explicit ConsoleDisplay(HANDLE output);
  ~ConsoleDisplay() override;
  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

  void initial_size(uint16_t* rows, uint16_t* cols) override;
  void teletype(std::string_view text, const ScreenState& screen) override;
  void show(const ScreenState& screen, ShowReason reason) override;
  bool live() const override { return true; }

  // Repaints the screen last shown to fit the console window when the window changed its size,
  // or at once when buffer_changed (the console may have moved what its buffer held).
  void follow_window(bool buffer_changed);
  // Whether the screen was drawn in the console window (a run that drew nothing leaves it be).
  bool painted();
  // Why a write to the console failed, the first time one did; 0 while none has.
  DWORD failure() const { return failure_; }
  // Gives the console back: the cursor where the program left it (at the start of the next row
  // when the program wrote there and left it not at column 0), shown as it was, the output mode
  // as it was.
  void restore();

 private:
  // The part of the screen shown and where: its rows and columns from a top row and a left
  // column of the screen.
  struct View {
    int rows = 0, cols = 0, top = 0, left = 0;
    bool operator==(const View&) const = default;
  };

  // Brings the window up to date with the screen; replace: in full, placed anew.
  void paint(const ScreenState& screen, bool replace);
  // Moves what the window shows up out of it; now is the buffer's state, then and after.
  bool scroll_window_away(CONSOLE_SCREEN_BUFFER_INFO& now);
  // Blanks the cells of the buffer the screen covered when last painted that the part placed now
  // at origin_ (rows by cols) does not cover; size is the buffer's.
  void blank_left_behind(int rows, int cols, COORD size);

  Mutex mutex_;
  HANDLE output_;
  CONSOLE_SCREEN_BUFFER_INFO start_{};
  bool start_known_ = false;
  CONSOLE_CURSOR_INFO cursor_info_{};
  bool cursor_known_ = false;
  DWORD saved_mode_ = 0;
  bool mode_set_ = false;                // the output mode was changed, and is to be put back
  const ScreenState* screen_ = nullptr;  // the screen last shown
  bool painted_ = false;
  bool wrote_text_ = false;           // teletype text went to the console before the first frame
  COORD origin_{0, 0};                // the buffer cell of the shown part's top left
  SMALL_RECT covered_{0, 0, -1, -1};  // the buffer cells the shown part took when last painted
  int window_rows_ = 0;               // the window's size when the screen was placed
  int window_cols_ = 0;
  View view_;
  std::vector<CHAR_INFO> shown_;
  uint16_t shown_rows_ = 0;
  uint16_t shown_cols_ = 0;
  DWORD failure_ = 0;
  bool restored_ = false;
};
