// The video, keyboard and control-program services the program is written against.
//
// Every service is a plain function that reaches the installed backends (backends.h). Results
// are error codes: NO_ERROR (0) on success, one of the ERROR_ codes below otherwise. Rows and
// columns count from 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// Error codes returned by the services.
inline constexpr uint16_t NO_ERROR = 0;
inline constexpr uint16_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint16_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint16_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint16_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint16_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint16_t ERROR_INVALID_DRIVE = 15;
inline constexpr uint16_t ERROR_NO_MORE_FILES = 18;
inline constexpr uint16_t ERROR_NOT_READY = 21;  // a drive with no medium in it
inline constexpr uint16_t ERROR_READ_FAULT = 30;
inline constexpr uint16_t ERROR_GEN_FAILURE = 31;
inline constexpr uint16_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint16_t ERROR_BUFFER_OVERFLOW = 111;
inline constexpr uint16_t ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr uint16_t ERROR_DIRECTORY = 267;  // a component of the path is not a directory
inline constexpr uint16_t ERROR_CANT_RESOLVE_FILENAME = 1921;  // a loop of links
inline constexpr uint16_t ERROR_KBD_NO_INPUT = 447;
inline constexpr uint16_t ERROR_VIO_MODE = 355;

// A short human-readable reason for an error code: the code's own text ("Permission denied").
std::string describe_error(uint16_t code);

// Why a service could not do what it was asked: the error code, the host call that failed
// (empty where no call did: a name that names nothing is the search's own finding) and the
// host's own words for the failure (empty where it gave none).
struct Failure {
  Failure() = default;
  explicit Failure(uint16_t error, std::string host_call = {}, std::string host_words = {})
      : code(error), call(std::move(host_call)), words(std::move(host_words)) {}

  uint16_t code = NO_ERROR;
  std::string call;
  std::string words;
};

// The reason a message gives for a failure: where no code names it (ERROR_GEN_FAILURE), the
// host's words and the call ("Stale file handle (openat)"); else the code's own text.
std::string failure_reason(const Failure& failure);

// The forms of path a host's users type: POSIX paths, or Windows paths, where a network path
// (\\server\share) names no drive, "\\?\" and "\\.\" may stand before a drive path, and a
// component's trailing spaces and dots are not part of its name.
enum class PathForms { posix, windows };

// What a search is asked for: the command-line argument taken apart (parse_search_request), in
// host text.
struct SearchRequest {
  // The first character of an argument that names a drive (the "C" of "C:\x"), in host text;
  // empty where the argument names none and the current drive is meant.
  std::string drive;
  // The directory as typed, up to and including its last separator ("\" or "/"): from the
  // drive's root where it starts with a separator, else from the drive's current directory.
  // Empty where none was typed.
  std::string directory;
  // A final component typed without a dot: a directory, inside directory, whatever its length.
  // Empty where there is none.
  std::string subdirectory;
  // What the search selects in the directory reached: an 8+3 pattern, or an entry's host name
  // before that. "*.*" where the argument ends in a directory or is empty.
  std::string final_component = "*.*";
  // A network path (Windows): on no drive, so it cannot be searched.
  bool network = false;
};

// ---------------------------------------------------------------------------------------------
// Video

// One screen cell: a character byte in the screen's code page and an attribute byte
// (background in the high four bits, foreground in the low four).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The video mode record. cb must be 14.
struct VIOMODEINFO {
  uint16_t cb = 14;
  uint8_t fbType = 0;
  uint8_t color = 0;
  uint16_t col = 0;
  uint16_t row = 0;
  uint16_t hres = 0;
  uint16_t vres = 0;
  uint8_t fmt_ID = 0;
  uint8_t attrib = 0;
};
static_assert(sizeof(VIOMODEINFO) == 14);

// Fills the record with the current mode: text type, 16 colours, the screen's columns and rows.
// Fails with ERROR_INVALID_PARAMETER when cb is not 14.
uint16_t VioGetMode(VIOMODEINFO* mode);

// Applies a mode record: the screen takes its columns and rows (each 1 to 255). When the size
// changes the screen is blank afterwards (spaces of attribute 0x07); the cursor stays where it
// was, kept inside the screen. Fails, changing nothing, on a bad record.
uint16_t VioSetMode(const VIOMODEINFO* mode);

// Writes characters from (row, column) on, continuing on the next row after the last column and
// stopping at the end of the screen. Attributes stay unchanged.
uint16_t VioWrtCharStr(std::string_view text, uint16_t row, uint16_t column);

// Sets one attribute on count cells from (row, column) on; characters stay unchanged.
uint16_t VioWrtNAttr(uint8_t attr, uint32_t count, uint16_t row, uint16_t column);

// Writes count copies of one cell from (row, column) on.
uint16_t VioWrtNCell(Cell cell, uint32_t count, uint16_t row, uint16_t column);

// Scrolls the rectangle down by lines rows, filling the rows scrolled in with the fill cell; a
// line count of at least the rectangle's height (0xFFFF) fills the whole rectangle: a clear.
// Coordinates past the screen's edge are taken as the edge.
uint16_t VioScrollDn(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t lines,
                     Cell fill);

// Moves the cursor. Fails on a position outside the screen.
uint16_t VioSetCurPos(uint16_t row, uint16_t column);

// Returns the cursor's row and column.
uint16_t VioGetCurPos(uint16_t* row, uint16_t* column);

// Teletype output at the cursor: line feed moves down one row, scrolling the screen up at the
// bottom (the new row blank with attribute 0x07); carriage return goes to column 0; any other
// character is written with the attribute already in its cell and advances the cursor, wrapping
// at the last column.
uint16_t VioWrtTTY(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Keyboard

struct KBDKEYINFO {
  uint8_t chChar = 0;  // character code; 0 or 0xE0 for an extended key
  uint8_t chScan = 0;  // the key's scan code
};

inline constexpr uint16_t IO_WAIT = 0;

// Waits for one key, without echo. Fails with ERROR_KBD_NO_INPUT when there is no keyboard, the
// input ended or could not be read.
uint16_t KbdCharIn(KBDKEYINFO* key, uint16_t wait);

// One key code per call: an ordinary key's character code (27 for Escape); for an extended key
// its lead code 0 or 0xE0, with the scan code kept and returned by the next call at once.
// 0xFFFF when the keyboard fails.
uint16_t read_key();

// Forgets a scan code kept by read_key (a new keyboard was installed).
void reset_read_key();

// ---------------------------------------------------------------------------------------------
// File system, clock and memory

// Packed dates and times as the directory entries carry them.
using FDATE = uint16_t;  // bits 0-4 day, 5-8 month, 9-15 years since 1980
using FTIME = uint16_t;  // bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours

inline constexpr uint16_t FILE_READONLY = 0x01;
inline constexpr uint16_t FILE_HIDDEN = 0x02;
inline constexpr uint16_t FILE_SYSTEM = 0x04;
inline constexpr uint16_t FILE_DIRECTORY = 0x10;
inline constexpr uint16_t FILE_ARCHIVED = 0x20;

// One directory entry returned by a search. Sizes are 64-bit: files of 4 GiB and more exist.
struct FILEFINDBUF {
  FDATE fdateCreation = 0;
  FTIME ftimeCreation = 0;
  FDATE fdateLastAccess = 0;
  FTIME ftimeLastAccess = 0;
  FDATE fdateLastWrite = 0;
  FTIME ftimeLastWrite = 0;
  uint64_t cbFile = 0;
  uint64_t cbFileAlloc = 0;
  uint16_t attrFile = 0;
  uint8_t cchName = 0;
  char achName[13] = {};  // the entry's 8.3 name, terminated
};

using HDIR = uint16_t;
inline constexpr HDIR HDIR_CREATE = 0xFFFF;

// Starts a search for the entries a request selects (drive, directory, and a final component
// that is an 8+3 pattern or an entry's host name; a directory that does not start with a
// separator is the drive's current directory's). An entry whose hidden, system or directory
// bits are not all in attr is passed over. handle must be HDIR_CREATE and receives the new
// search's handle. buffer holds count records (at least 1) in its length of bytes, at least
// count * sizeof(FILEFINDBUF); the first entries, up to count of them, are placed there in
// search order, and count is set to how many were. When nothing matches, count is 0, the result
// is ERROR_NO_MORE_FILES and no handle stays open. A drive or directory that does not exist gives
// ERROR_INVALID_DRIVE or ERROR_PATH_NOT_FOUND; a directory that exists but cannot be read, not
// all of it, or whose entries cannot be looked up, gives ERROR_ACCESS_DENIED or ERROR_READ_FAULT
// and no entry. Where failure is given, it says, for every result but NO_ERROR and
// ERROR_NO_MORE_FILES, why: the code, the host call and its words. Where named_entry is given,
// it says whether the request's final component without a dot named an entry that is not a
// directory, which the search then finds alone.
uint16_t DosFindFirst(const SearchRequest& spec, HDIR* handle, uint16_t attr, FILEFINDBUF* buffer,
                      uint16_t length, uint16_t* count, Failure* failure,
                      bool* named_entry = nullptr);

// The search's next entries, up to count of them, in a buffer as DosFindFirst's; count is set to
// how many were placed, fewer only at the search's end, and is 0 with ERROR_NO_MORE_FILES when
// there is none.
uint16_t DosFindNext(HDIR handle, FILEFINDBUF* buffer, uint16_t length, uint16_t* count);

// While DosFindFirst reads a directory, tells note how many entries it has read so far: first
// once the read has taken half a second, then every quarter of a second, on a thread of its own
// (nothing else draws meanwhile), and only where the screen is seen as it is drawn (never in a
// pipe or a file). An empty note stops it.
void set_search_progress(std::function<void(uint64_t entries)> note);

// Ends a search and frees its handle; ERROR_INVALID_HANDLE for a handle that is not open.
uint16_t DosFindClose(HDIR handle);

// The current drive number (1 is A) and the map of existing drives (bit 0 is A). The drive is 0
// when the current directory is on no drive (a network path).
uint16_t DosQCurDisk(uint16_t* drive, uint32_t* drive_map);

// Makes a drive current. Fails with ERROR_INVALID_DRIVE, changing nothing, for a drive that
// does not exist.
uint16_t DosSelectDisk(uint16_t drive);

// The current directory of a drive (0: the current drive), without drive letter and leading
// backslash, empty at the root. *length holds the buffer's size on input; on success the text
// is terminated and *length is its length. ERROR_BUFFER_OVERFLOW, with *length set to the size
// needed, when it does not fit; ERROR_PATH_NOT_FOUND when the directory cannot be named (it was
// removed), another code when a directory on the way cannot be read. Where failure is given, it
// says why for every result but NO_ERROR.
uint16_t DosQCurDir(uint16_t drive, char* buffer, uint16_t* length, Failure* failure = nullptr);

// The file-system allocation record (level 1).
struct FSALLOCATE {
  uint32_t idFileSystem = 0;
  uint32_t cSectorUnit = 0;
  uint64_t cUnit = 0;
  uint64_t cUnitAvail = 0;
  uint16_t cbSector = 0;
};

// Fills the allocation record of a drive (0: the current drive). For a drive that does not
// exist the record is all zero and the result is ERROR_INVALID_DRIVE.
uint16_t DosQFSInfo(uint16_t drive, uint16_t level, FSALLOCATE* info, uint16_t length);

struct DATETIME {
  uint8_t hours = 0;
  uint8_t minutes = 0;
  uint8_t seconds = 0;
  uint8_t hundredths = 0;
  uint8_t day = 0;
  uint8_t month = 0;
  uint16_t year = 0;
  int16_t timezone = 0;  // minutes west of UTC
  uint8_t weekday = 0;   // 0 is Sunday
};

// The local date and time now.
uint16_t DosGetDateTime(DATETIME* now);

// The memory available to new work, in bytes.
uint16_t DosMemAvail(uint64_t* bytes);

// System values, by index.
inline constexpr uint16_t QSV_MAX_PATH_LENGTH = 0;  // the longest path, in bytes of host text
uint16_t DosQSysInfo(uint16_t index, uint32_t* value);

// Host text (a command-line argument as the host gave it, in the host's own encoding) as the
// screen shows it: CP437, each character CP437 cannot hold, each control character and each byte
// not valid in that encoding as "_". One CP437 character stands for each host character.
std::string cp437_from_host(std::string_view text);

// The ways of the shells the host's users type commands in: POSIX shells, where quotes are
// '...' and the shell expands patterns itself, or cmd and PowerShell on Windows, where quotes
// are "...", patterns are passed on as typed and paths have drive letters and backslashes.
enum class ShellConvention { posix, windows };
ShellConvention shell_convention();

// The forms of path the host's users type (search_request.h).
PathForms path_forms();

// Puts one line of text (CP437, no line feed) on standard error. On a terminal the line
// appears once the listing is complete and the terminal is given back.
uint16_t DosPutMessage(std::string_view line);
