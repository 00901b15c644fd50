// The backends behind the services of services.h. One set is installed at a time: the host's
// by the program's entry point, fakes by the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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
  // Whether what is drawn is seen as it is drawn (a terminal or a console), not written as
  // lines of text afterwards (a pipe, a file, a dumb terminal).
  virtual bool live() const { return false; }
};

// Where keys come from.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for one key. ERROR_KBD_NO_INPUT when there is no keyboard or input ended or failed.
  virtual uint16_t char_in(KBDKEYINFO* key) = 0;
};

// What a backend answers: a value, or the failure that says why there is none, never both.
// value() only when ok(), failure() only when not.
template <typename T>
class [[nodiscard]] Answer {
 public:
  Answer(T v) : held_(std::in_place_index<0>, std::move(v)) {}  // NOLINT: as a failure converts
  Answer(Failure failure) : held_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  bool ok() const { return held_.index() == 0; }
  // NO_ERROR with a value, else the failure's code.
  uint16_t error() const { return ok() ? NO_ERROR : failure().code; }
  T& value() { return std::get<0>(held_); }
  const T& value() const { return std::get<0>(held_); }
  const Failure& failure() const { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

// One entry a search found.
struct FoundEntry {
  std::string_view name;  // its 8.3 name in CP437, valid until the search's next call
  uint16_t attr = 0;      // FILE_HIDDEN, FILE_SYSTEM and FILE_DIRECTORY bits
  uint64_t size = 0;      // 0 for a directory
  FDATE date = 0;         // last write, local time, packed
  FTIME time = 0;
};

// A directory search under way.
class DirectorySearch {
 public:
  virtual ~DirectorySearch() = default;
  // The next entry whose hidden, system and directory bits all lie in the search's mask; none
  // once the search is done.
  virtual std::optional<FoundEntry> next() = 0;
  // Whether the request's final component without a dot named an entry that is not a
  // directory, which the search then lists alone, as a name with a dot would.
  virtual bool named_entry() const = 0;
};

// A drive's allocation figures.
struct DriveSpace {
  uint32_t file_system_id = 0;
  uint64_t unit_bytes = 0;  // bytes in one allocation unit
  uint64_t units = 0;
  uint64_t units_available = 0;  // to the program's user
};

// The drive table: directory searches, the current drive, each drive's current directory and
// allocation figures. Drive numbers count from 1 for A; 0 means the current drive.
class Drives {
 public:
  virtual ~Drives() = default;
  // Returns a search of the directory a request names; a directory without a match gives one
  // that finds nothing. On failure (the drive or directory cannot be reached, or the directory
  // or the facts of an entry selected cannot be read, not all of them: ERROR_INVALID_DRIVE,
  // ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY for a component that is not a directory,
  // ERROR_ACCESS_DENIED, ERROR_READ_FAULT, ...) returns the failure: a search lists only what
  // was read, and a failure lists nothing.
  virtual Answer<std::unique_ptr<DirectorySearch>> find(const SearchRequest& request,
                                                        uint16_t attr) = 0;
  virtual uint16_t current_drive() = 0;
  // Bit 0 stands for A.
  virtual uint32_t drive_map() = 0;
  // Makes a drive current; ERROR_INVALID_DRIVE, changing nothing, for one that does not exist.
  virtual uint16_t select_drive(uint16_t drive) = 0;
  // Returns the current directory of a drive as the drive names it: components joined by "\",
  // no drive, no leading backslash, empty at the root; on failure, why it cannot be named.
  virtual Answer<std::string> current_directory(uint16_t drive) = 0;
  virtual Answer<DriveSpace> space(uint16_t drive) = 0;
};

// The clock, the memory figure and the message stream.
class System {
 public:
  virtual ~System() = default;
  virtual uint16_t date_time(DATETIME* now) = 0;
  virtual uint16_t memory_available(uint64_t* bytes) = 0;
  virtual uint16_t put_message(std::string_view line) = 0;
  // Host text in CP437 (cp437_from_host).
  virtual std::string cp437_from_host(std::string_view text) const = 0;
  // The ways of the host's shells; POSIX shells' unless the host says otherwise.
  virtual ShellConvention shell_convention() const { return ShellConvention::posix; }
  // The forms of path the host's users type; POSIX paths unless the host says otherwise.
  virtual PathForms path_forms() const { return PathForms::posix; }
  // The longest path the host takes, in bytes of host text.
  virtual uint32_t max_path_length() const = 0;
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
