// The clock, the memory figure, the messages and the host text of a POSIX host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends.h"
#include "cp437.h"

// The clock, the memory figure and standard error on the host.
class PosixSystem : public System {
 public:
  PosixSystem(Charset charset, std::string codeset)
      : charset_(charset), codeset_(std::move(codeset)) {}
  ~PosixSystem() override;
  uint16_t date_time(DATETIME* now) override;
  uint16_t memory_available(uint64_t* bytes) override;
  uint16_t put_message(std::string_view line) override;
  // From the locale's encoding: UTF-8 and ASCII decoded as UTF-8 (a byte that is not valid
  // there stands for one character), another eight-bit character set through iconv.
  std::string cp437_from_host(std::string_view text) const override;
  // PATH_MAX, less its terminator.
  uint32_t max_path_length() const override;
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
