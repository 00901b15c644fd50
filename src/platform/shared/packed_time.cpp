/*
 * Packs a calendar time into date and time bit fields, clamping what lies outside their range.
 */
#include "packed_time.h"

#include <algorithm>

PackedTime pack_local_time(const std::optional<LocalTime>& local) {
  if (!local || local->year < 1980) return EARLIEST_TIME;
  if (local->year > 2107) return LATEST_TIME;
  // The year offset is now 0 to 127. Seconds are halved: 45 is stored as 22, and 59 or 60 as 29.
  return PackedTime{
      static_cast<FDATE>(((local->year - 1980) << 9) | (local->month << 5) | local->day),
      static_cast<FTIME>((local->hour << 11) | (local->minute << 5) |
                         (std::min(local->second, 59) / 2))};
}
