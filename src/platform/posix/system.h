// The host backends, installed together for one run of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends.h"
#include "drive.h"
#include "environment.h"
#include "host.h"
#include "terminal.h"

// The clock, the memory figure and standard error on the host.
class HostSystem : public System {
 public:
  HostSystem(Charset charset, std::string codeset)
      : charset_(charset), codeset_(std::move(codeset)) {}
  ~HostSystem() override;
  uint16_t date_time(DATETIME* now) override;
  uint16_t memory_available(uint64_t* bytes) override;
  uint16_t put_message(std::string_view line) override;
  // From the locale's encoding: UTF-8 and ASCII decoded as UTF-8 (a byte that is not valid
  // there stands for one character), another eight-bit character set through iconv.
  std::string cp437_from_host(std::string_view text) const override;
  // Writes the messages held back so far.
  void write_messages();

 private:
  Charset charset_;
  std::string codeset_;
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

 private:
  HostMode mode_;
  std::vector<std::string> arguments_;
  std::unique_ptr<HostTerminal> terminal_;
  PosixDrives drives_;
  HostSystem system_;
  bool finished_ = false;
  std::optional<int> output_failure_;
};
