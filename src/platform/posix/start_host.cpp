// The POSIX host: its facts read once, the terminal taken, the backends installed for one run.
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drive.h"
#include "environment.h"
#include "host.h"
#include "host_error.h"
#include "system.h"
#include "terminal.h"

namespace {

class PosixHost : public Host {
 public:
  // Reads the host's facts, takes the terminal and installs the host backends.
  PosixHost(int argc, char** argv);
  ~PosixHost() override;

  const std::vector<std::string>& arguments() const override { return arguments_; }
  bool finish() override;

 private:
  HostMode mode_;
  std::vector<std::string> arguments_;
  std::unique_ptr<Terminal> terminal_;
  PosixDrives drives_;
  PosixSystem system_;
  bool finished_ = false;
  std::optional<int> output_failure_;
};

PosixHost::PosixHost(int argc, char** argv)
    : mode_(decide_host_mode(read_host_facts())), system_(mode_.charset, mode_.codeset) {
#ifdef __GLIBC__
  // A run holds a few large tables one after another. Left to itself the allocator raises its
  // threshold for mapping blocks of their own as large blocks are freed, and the memory of
  // freed tables then stays with the process instead of going back to the system.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  terminal_ = std::make_unique<Terminal>(mode_);
  install_backends(Backends{terminal_->display(), terminal_->keyboard(), &drives_, &system_});
  arguments_.assign(argv + std::min(argc, 1), argv + argc);
}

PosixHost::~PosixHost() { finish(); }

bool PosixHost::finish() {
  if (finished_) return !output_failure_;
  finished_ = true;
  finish_screen();
  output_failure_ = terminal_->restore();
  system_.write_messages();
  if (output_failure_) {
    std::string line = "corvane: cannot write to standard output: ";
    line += system_words(*output_failure_);
    line += '\n';
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
  return !output_failure_;
}

}  // namespace

std::unique_ptr<Host> start_host(int argc, char** argv) {
  return std::make_unique<PosixHost>(argc, argv);
}
