// The Windows host: its arguments read once, the console taken, the backends installed for one
// run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "drive.h"
#include "host.h"
#include "host_error.h"
#include "host_text.h"
#include "system.h"
#include "win32.h"

namespace {

class WindowsHost : public Host {
 public:
  // Reads the arguments, takes the console and installs the host backends.
  WindowsHost();
  ~WindowsHost() override;

  const std::vector<std::string>& arguments() const override { return arguments_; }
  bool finish() override;

 private:
  std::vector<std::string> arguments_;
  std::optional<Console> console_;
  WindowsDrives drives_;
  WindowsSystem system_;
  bool finished_ = false;
  DWORD write_failure_ = 0;  // why standard output could not be written, where it could not
};

WindowsHost::WindowsHost() {
  // A drive without its medium (a card reader, a DVD drive) fails as not ready instead of
  // bringing up the system's "No disk" dialog.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
  for (const std::wstring& argument : split_command_line(GetCommandLineW()))
    arguments_.push_back(utf8_from_utf16(argument));
  console_.emplace();
  install_backends(Backends{console_->display(), console_->keyboard(), &drives_, &system_});
}

WindowsHost::~WindowsHost() { finish(); }

bool WindowsHost::finish() {
  if (finished_) return write_failure_ == 0;
  finished_ = true;
  finish_screen();
  write_failure_ = console_->restore();
  system_.write_messages();
  if (write_failure_ != 0)
    write_error_line("corvane: cannot write to standard output: " + system_words(write_failure_));
  console_->wait_before_closing();
  return write_failure_ == 0;
}

}  // namespace

std::unique_ptr<Host> start_host(int, char**) { return std::make_unique<WindowsHost>(); }
