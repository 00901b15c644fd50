#include "environment.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>

HostMode decide_host_mode(const HostFacts& facts) {
  HostMode mode;
  mode.output_closed = !facts.stdout_is_open;
  std::string_view codeset = facts.codeset;
  // Copied into a string, because facts only views text that a later locale call may overwrite.
  mode.codeset = codeset;
  mode.charset = codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8"
                     ? Charset::utf8
                     : Charset::ascii;
  mode.colours = facts.no_color && !facts.no_color->empty() ? Colours::none : Colours::full;
  bool usable_term = facts.term.has_value() && !facts.term->empty() && *facts.term != "dumb";
  if (facts.stdout_is_terminal && usable_term) {
    mode.screen = ScreenMode::terminal;
    mode.terminal = terminal_size(facts.terminal_rows, facts.terminal_cols);
    // A terminal 300 columns wide gives cols 255, while terminal.cols stays 300.
    mode.rows = std::min<uint16_t>(mode.terminal.rows, 255);
    mode.cols = std::min<uint16_t>(mode.terminal.cols, 255);
  }
  if (facts.stdout_is_terminal)
    mode.keys =
        facts.stdin_is_terminal ? KeySource::standard_input : KeySource::controlling_terminal;
  return mode;
}

HostFacts read_host_facts() {
  HostFacts facts;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) facts.stdout_is_open = false;
    open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);  // takes the lowest free fd
  }
  // Only the character set is the locale's: messages, numbers and times are the program's own.
  std::setlocale(LC_CTYPE, "");
  facts.codeset = nl_langinfo(CODESET);
  facts.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
  facts.stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  if (const char* term = std::getenv("TERM")) facts.term = term;
  if (const char* no_color = std::getenv("NO_COLOR")) facts.no_color = no_color;
  if (facts.stdout_is_terminal) {
    TerminalSize size = read_terminal_size();
    facts.terminal_rows = size.rows;
    facts.terminal_cols = size.cols;
  }
  return facts;
}

TerminalSize terminal_size(uint16_t rows, uint16_t cols) {
  // Each dimension falls back alone: 0 by 132 becomes 25 by 132.
  return TerminalSize{rows == 0 ? uint16_t{25} : rows, cols == 0 ? uint16_t{80} : cols};
}

TerminalSize read_terminal_size() {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return TerminalSize{0, 0};
  return TerminalSize{size.ws_row, size.ws_col};
}
