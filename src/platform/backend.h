// The backends behind the services of services.h. One set is installed at a time: the host's
// by the program's entry point, fakes by the tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "services.h"

// The cell screen the video services draw on. Displays read it; only the video services write.
struct ScreenState {
  uint16_t rows = 25;
  uint16_t cols = 80;
  std::vector<Cell> cells = std::vector<Cell>(80 * 25);  // row by row
  uint16_t cursor_row = 0;
  uint16_t cursor_col = 0;
  // Counts every change to a cell made other than by teletype output or a mode set (which only
  // blanks the screen), so a display can tell whether anything was drawn since it last looked.
  uint64_t draw_count = 0;
  // Counts the rows teletype output has scrolled the screen up by.
  uint64_t scrolled = 0;

  const Cell& at(uint16_t row, uint16_t col) const { return cells[size_t{row} * cols + col]; }
};

// Why a display is asked to show the screen.
enum class ShowReason {
  key_wait,      // the program is about to wait for a key
  before_clear,  // the whole screen is about to be cleared
  end,           // the program is ending
};

// Where the cell screen is shown.
class Display {
 public:
  virtual ~Display() = default;
  // The screen's rows and columns when the program starts (rows at most 255).
  virtual void initial_size(uint16_t* rows, uint16_t* cols) = 0;
  // Teletype text is about to be applied at the screen's cursor; screen is the state before it.
  virtual void teletype(std::string_view text, const ScreenState& screen) = 0;
  // Brings what is shown up to date with the screen.
  virtual void show(const ScreenState& screen, ShowReason reason) = 0;
};

// Where keys come from.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for one key. ERROR_KBD_NO_INPUT when there is no keyboard or input ended or failed.
  virtual uint16_t char_in(KBDKEYINFO* key) = 0;
};

// The drive table: directory searches and the drives' current directories and allocation
// figures, with the contracts of the Dos services of the same names.
class Drives {
 public:
  virtual ~Drives() = default;
  virtual uint16_t find_first(const char* spec, HDIR* handle, uint16_t attr, FILEFINDBUF* buffer,
                              uint16_t* count) = 0;
  virtual uint16_t find_next(HDIR handle, FILEFINDBUF* buffer, uint16_t* count) = 0;
  virtual uint16_t find_close(HDIR handle) = 0;
  virtual uint16_t query_current_disk(uint16_t* drive, uint32_t* drive_map) = 0;
  virtual uint16_t select_disk(uint16_t drive) = 0;
  virtual uint16_t query_current_dir(uint16_t drive, char* buffer, uint16_t* length) = 0;
  virtual uint16_t query_fs_info(uint16_t drive, FSALLOCATE* info) = 0;
};

// The clock, the memory figure and the message stream.
class System {
 public:
  virtual ~System() = default;
  virtual uint16_t date_time(DATETIME* now) = 0;
  virtual uint16_t memory_available(uint64_t* bytes) = 0;
  virtual uint16_t put_message(std::string_view line) = 0;
};

struct Backends {
  Display* display = nullptr;
  Keyboard* keyboard = nullptr;
  Drives* drives = nullptr;
  System* system = nullptr;
};

// Installs a set of backends, all four given. The screen starts blank at the display's initial
// size with the cursor at 0,0, and read_key keeps no scan code.
void install_backends(const Backends& backends);

// Shows the screen a last time (ShowReason::end). The backends stay installed.
void finish_screen();

// The screen as the video services hold it.
const ScreenState& screen_state();
