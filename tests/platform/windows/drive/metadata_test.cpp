// Links and file times as the Windows drive reads them.
#include "metadata.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace {

TEST(WindowsLinks, OnlyATargetThatIsNotThereMakesALinkDangling) {
  // Opening the target is refused for reasons that say nothing of where the link leads:
  // Windows checks the target's own permissions when it is opened (ERROR_ACCESS_DENIED), a
  // file held open without sharing refuses it (ERROR_SHARING_VIOLATION), a drive without its
  // medium is not ready (ERROR_NOT_READY).
  // The services' codes that share the system's names have the system's values.
  for (DWORD error : std::initializer_list<DWORD>{ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                                                  ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME,
                                                  ERROR_INVALID_NAME, ERROR_CANT_RESOLVE_FILENAME})
    EXPECT_TRUE(target_missing(error)) << error;
  for (DWORD error : std::initializer_list<DWORD>{ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                                                  ERROR_NOT_READY, ERROR_GEN_FAILURE})
    EXPECT_FALSE(target_missing(error)) << error;
}

TEST(WindowsFileTimes, TheZoneRulesThatCanBeHad) {
  // Wine has no dynamic time zone call; a zone that cannot be read at all (both queries give
  // TIME_ZONE_ID_INVALID) leaves the system's offset of now, which needs no query.
  EXPECT_EQ(zone_rules(true, TIME_ZONE_ID_DAYLIGHT, TIME_ZONE_ID_DAYLIGHT), ZoneRules::by_year);
  EXPECT_EQ(zone_rules(true, TIME_ZONE_ID_INVALID, TIME_ZONE_ID_STANDARD), ZoneRules::present);
  EXPECT_EQ(zone_rules(false, TIME_ZONE_ID_UNKNOWN, TIME_ZONE_ID_UNKNOWN), ZoneRules::present);
  EXPECT_EQ(zone_rules(true, TIME_ZONE_ID_INVALID, TIME_ZONE_ID_INVALID), ZoneRules::offset_now);
  EXPECT_EQ(zone_rules(false, TIME_ZONE_ID_INVALID, TIME_ZONE_ID_INVALID), ZoneRules::offset_now);
}

FILETIME file_time(int64_t seconds) {
  uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

TEST(WindowsFileTimes, PackedWithTheClamps) {
  // The tests run with TZ=UTC.
  PackedTime stamp = pack_file_time(file_time(981173100));  // 2001-02-03 04:05 UTC
  EXPECT_EQ(stamp.date, (21 << 9) | (2 << 5) | 3);
  EXPECT_EQ(stamp.time, (4 << 11) | (5 << 5));
  EXPECT_EQ(pack_file_time(file_time(0)).date, (0 << 9) | (1 << 5) | 1);    // 1970
  EXPECT_EQ(pack_file_time(FILETIME{0, 0}).date, (0 << 9) | (1 << 5) | 1);  // not recorded
  EXPECT_EQ(pack_file_time(file_time(5000000000LL)).date, (127 << 9) | (12 << 5) | 31);  // 2128
}

}  // namespace
