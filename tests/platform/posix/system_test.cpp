// The host's memory figure, read from the text of /proc/meminfo.
#include "system.h"

#include <gtest/gtest.h>

namespace {

TEST(PosixSystem, MemoryAvailableIsAReadingEvenWhenZero) {
  // A figure of 0 kB is still a value, while a missing line gives nullopt. The label must start
  // its line, so XMemAvailable does not count; 2048 kB comes back as 2097152 bytes.
  const std::pair<const char*, std::optional<uint64_t>> rows[] = {
      {"MemTotal:  1000 kB\nMemFree:  10 kB\nMemAvailable:  2048 kB\n", 2048 * 1024},
      {"MemTotal:  1000 kB\nMemAvailable:       0 kB\n", 0},
      {"MemTotal:  1000 kB\nMemFree:  10 kB\n", std::nullopt},
      {"XMemAvailable: 5 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : rows)
    EXPECT_EQ(mem_available_from_meminfo(text), expected) << text;
}

}  // namespace
