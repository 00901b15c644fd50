// Dates and times as directory entries carry them: packed, in local time, within the range the
// packed form holds.
#pragma once

#include <cstdint>
#include <optional>

#include "services.h"

struct PackedTime {
  FDATE date = 0;
  FTIME time = 0;
  friend bool operator==(const PackedTime&, const PackedTime&) = default;
};

// The earliest moment the packed form holds, 1980-01-01 00:00:00, and the latest, 2107-12-31
// 23:59:58.
inline constexpr PackedTime EARLIEST_TIME{(0 << 9) | (1 << 5) | 1, 0};
inline constexpr PackedTime LATEST_TIME{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};

// A moment in local time as a host's calendar gives it.
struct LocalTime {
  int64_t year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;  // 0 to 60 (a leap second reads as 59)
};

// The packed form of a local time: times before 1980 read as the earliest moment, times after
// 2107 as the latest; a time the host could not convert (none) as the earliest.
PackedTime pack_local_time(const std::optional<LocalTime>& local);
