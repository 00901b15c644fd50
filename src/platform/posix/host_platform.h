// The host backends, installed together for one run of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "host.h"
#include "host_drive.h"
#include "host_environment.h"
#include "host_terminal.h"

// The clock, the memory figure and standard error on the host.
class HostSystem : public System {
 public:
  explicit HostSystem(Charset charset) : charset_(charset) {}
  ~HostSystem() override;
  uint16_t date_time(DATETIME* now) override;
  uint16_t memory_available(uint64_t* bytes) override;
  uint16_t put_message(std::string_view line) override;
  // Writes the messages held back so far.
  void write_messages();

 private:
  Charset charset_;
  std::vector<std::string> messages_;
  // The last reading of the memory figure and when it was taken (monotonic nanoseconds).
  uint64_t memory_ = 0;
  std::optional<int64_t> memory_read_at_;
};

// The memory available to new work from the text of /proc/meminfo (MemAvailable), in bytes;
// none when the text has no such line (0 is a reading like any other).
std::optional<uint64_t> mem_available_from_meminfo(std::string_view text);

class HostPlatform : public Host {
 public:
  // Reads the host's facts, takes the terminal and installs the host backends.
  HostPlatform(int argc, char** argv);
  ~HostPlatform() override;

  const std::vector<std::string>& arguments() const override { return arguments_; }
  bool finish() override;

  // A command-line argument, from the locale's encoding to CP437 ("_" for what CP437 cannot
  // hold, and for control characters).
  std::string argument_text(const char* argument) const;

 private:
  HostMode mode_;
  std::vector<std::string> arguments_;
  std::unique_ptr<HostTerminal> terminal_;
  HostDrives drives_;
  HostSystem system_;
  bool finished_ = false;
  std::optional<int> output_failure_;
};
