/*
 * Checks how a local time packs into a date and a time word, and which bound replaces one that is
 * out of range or missing.
 */
#include "packed_time.h"

#include <gtest/gtest.h>

namespace {

TEST(PackedTime, LocalTimesWithinTheRangeThePackedFormHolds) {
  struct Row {
    std::optional<LocalTime> local;
    PackedTime packed;
  };
  // The year is stored from 1980, so 1989 gives 9. Second 60 keeps its date but takes the latest
  // time of day.
  const Row rows[] = {
      {LocalTime{1989, 3, 7, 13, 7, 0}, {(9 << 9) | (3 << 5) | 7, (13 << 11) | (7 << 5)}},
      {LocalTime{1980, 1, 1, 0, 0, 0}, EARLIEST_TIME},
      {LocalTime{1979, 12, 31, 23, 59, 59}, EARLIEST_TIME},
      {LocalTime{2107, 12, 31, 23, 59, 58}, LATEST_TIME},
      {LocalTime{2108, 1, 1, 0, 0, 0}, LATEST_TIME},
      {LocalTime{2016, 12, 31, 23, 59, 60}, {(36 << 9) | (12 << 5) | 31, LATEST_TIME.time}},
      {std::nullopt, EARLIEST_TIME},  // a time the host could not convert
  };
  for (const Row& row : rows) EXPECT_EQ(pack_local_time(row.local), row.packed);
}

}  // namespace
