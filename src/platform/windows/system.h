// The clock, the memory figure and standard error on Windows.
#pragma once

#include <string>
#include <vector>

#include "backends.h"
#include "win32.h"

// Writes one line (CP437) to standard error at once: as UTF-16 glyphs to a console, otherwise
// in the code page text is written in (text_glyphs), ended with CR LF.
void write_error_line(std::string_view line);

class WindowsSystem : public System {
 public:
  uint16_t date_time(DATETIME* now) override;
  uint16_t memory_available(uint64_t* bytes) override;
  uint16_t put_message(std::string_view line) override;
  // Host text is UTF-8 (utf8_from_utf16).
  std::string cp437_from_host(std::string_view text) const override;
  // cmd and PowerShell.
  ShellConvention shell_convention() const override { return ShellConvention::windows; }
  PathForms path_forms() const override { return PathForms::windows; }
  // The long-path forms': 32,767 UTF-16 units, less the terminator.
  uint32_t max_path_length() const override { return 32766; }
  // Writes the messages held back so far to standard error.
  void write_messages();

 private:
  std::vector<std::string> messages_;
};
