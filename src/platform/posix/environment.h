// How the program meets its host: decided once, from values read in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cp437.h"

enum class ScreenMode { terminal, text };
// Whether the screen is drawn in its colours or in the terminal's own (NO_COLOR).
enum class Colours { full, none };

struct TerminalSize {
  uint16_t rows = 25;
  uint16_t cols = 80;
};

enum class KeySource { standard_input, controlling_terminal, none };

struct HostFacts {
  bool stdout_is_terminal = false;
  bool stdin_is_terminal = false;
  std::optional<std::string_view> term;  // TERM, if set
  std::string_view codeset;              // the locale's character set
  uint16_t terminal_rows = 0;            // as the kernel reports them; 0 when it does not
  uint16_t terminal_cols = 0;
  bool stdout_is_open = true;
  std::optional<std::string_view> no_color{};  // NO_COLOR, if set
};

struct HostMode {
  bool output_closed = false;  // standard output was closed: every write fails
  ScreenMode screen = ScreenMode::text;
  Charset charset = Charset::ascii;
  std::string codeset;  // the locale's character set, by the name the host gives it
  Colours colours = Colours::full;
  KeySource keys = KeySource::none;
  // The screen's size when the program starts: the terminal's, at most 255 by 255.
  uint16_t rows = 25;
  uint16_t cols = 80;
  TerminalSize terminal;  // the terminal's own size, which the screen may be smaller than
};

// Terminal mode when standard output is a terminal whose TERM is set and not "dumb"; text
// mode (80 by 25) otherwise. Keys come from standard input when it is a terminal, else from the
// controlling terminal, and there are none when standard output is not a terminal. A size the
// terminal does not report reads as 80 by 25; the screen has at most 255 rows and columns.
// NO_COLOR set and not empty draws the terminal's screen without colour.
HostMode decide_host_mode(const HostFacts& facts);

// A terminal's size from what the kernel reports: 80 by 25 where it reports 0.
TerminalSize terminal_size(uint16_t rows, uint16_t cols);

// The size the kernel reports for the terminal on standard output; 0 by 0 when it reports none.
TerminalSize read_terminal_size();

// Reads the facts of this process's host. Standard input, output and error that were closed
// are opened on /dev/null first, so no file the program opens later takes their place.
HostFacts read_host_facts();
