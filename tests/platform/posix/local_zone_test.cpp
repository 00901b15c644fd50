// Local time in a zone, against the C library's localtime_r in the same zone: every field it
// gives, at times sampled over four centuries, at every transition found among them (to the
// second), at the limits of the packed date, far in the future and past, and where a year no
// longer fits.
#include "local_zone.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

constexpr const char* ZONE_DIRECTORY = "/usr/share/zoneinfo";

bool exists(const std::string& path) { return std::ifstream(path).good(); }

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The C library's zone set the way a user sets it, for the reference; the zone under test is
// read from the same settings.
class ZoneUnderTest {
 public:
  ZoneUnderTest(const std::optional<std::string>& tz, const std::optional<std::string>& tzdir)
      : zone_(read_time_zone(ZoneSettings{tz, tzdir, false})) {
    set("TZ", tz);
    set("TZDIR", tzdir);
    tzset();
  }
  ~ZoneUnderTest() {
    unsetenv("TZ");
    unsetenv("TZDIR");
    tzset();
  }

  // Where the conversion differs from localtime_r's at t: empty where it does not.
  std::string difference(int64_t t) const {
    time_t host = static_cast<time_t>(t);
    struct tm expected;
    bool converted = localtime_r(&host, &expected) != nullptr;
    std::optional<ZoneTime> got = zone_.local(t);
    std::string at = "at " + std::to_string(t) + ": ";
    if (converted != got.has_value())
      return at + (converted ? "no conversion" : "a conversion localtime_r refuses");
    if (!got) return "";
    const struct tm seen = {.tm_sec = got->local.second,
                            .tm_min = got->local.minute,
                            .tm_hour = got->local.hour,
                            .tm_mday = got->local.day,
                            .tm_mon = got->local.month - 1,
                            .tm_year = static_cast<int>(got->local.year - 1900),
                            .tm_wday = got->weekday,
                            .tm_yday = got->year_day,
                            .tm_isdst = got->dst ? 1 : 0,
                            .tm_gmtoff = got->utc_offset,
                            .tm_zone = nullptr};
    if (got->local.year - 1900 == expected.tm_year && seen.tm_mon == expected.tm_mon &&
        seen.tm_mday == expected.tm_mday && seen.tm_hour == expected.tm_hour &&
        seen.tm_min == expected.tm_min && seen.tm_sec == expected.tm_sec &&
        seen.tm_wday == expected.tm_wday && seen.tm_yday == expected.tm_yday &&
        seen.tm_isdst == expected.tm_isdst && seen.tm_gmtoff == expected.tm_gmtoff)
      return "";
    auto fields = [](const struct tm& tm) {
      return std::to_string(tm.tm_year + 1900LL) + "-" + std::to_string(tm.tm_mon + 1) + "-" +
             std::to_string(tm.tm_mday) + " " + std::to_string(tm.tm_hour) + ":" +
             std::to_string(tm.tm_min) + ":" + std::to_string(tm.tm_sec) + " wday " +
             std::to_string(tm.tm_wday) + " yday " + std::to_string(tm.tm_yday) + " dst " +
             std::to_string(tm.tm_isdst) + " offset " + std::to_string(tm.tm_gmtoff);
    };
    return at + fields(seen) + ", localtime_r " + fields(expected);
  }

  // The reference's offset and daylight flag at t, to find its transitions by.
  static std::pair<long, int> reference_offset(int64_t t) {
    time_t host = static_cast<time_t>(t);
    struct tm tm;
    if (!localtime_r(&host, &tm)) return {LONG_MIN, -1};
    return {tm.tm_gmtoff, tm.tm_isdst};
  }

 private:
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  TimeZone zone_;
};

// The times every zone is checked at.
std::vector<int64_t> times_to_check() {
  std::vector<int64_t> times;
  // Every twelve hours from 1800 to 2150, and each second around every transition among them.
  constexpr int64_t STEP = 12 * 3600;
  int64_t previous = -5364662400;  // 1800-01-01
  std::pair<long, int> offset_before = ZoneUnderTest::reference_offset(previous);
  for (int64_t t = previous; t < 5680281600; previous = t, t += STEP) {
    times.push_back(t);
    std::pair<long, int> offset = ZoneUnderTest::reference_offset(t);
    if (offset == offset_before) continue;
    int64_t before = previous, after = t;  // the change lies in (before, after]
    while (after - before > 1) {
      int64_t middle = before + (after - before) / 2;
      if (ZoneUnderTest::reference_offset(middle) == offset_before)
        before = middle;
      else
        after = middle;
    }
    for (int64_t d = -3; d <= 3; ++d) times.push_back(after + d);
    offset_before = offset;
  }
  // The packed date's first and last moments in every offset a zone can have.
  for (int64_t offset = -26 * 3600; offset <= 26 * 3600; offset += 900)
    for (int64_t d = -2; d <= 2; ++d) {
      times.push_back(315532800 - offset + d);   // 1980-01-01 00:00:00
      times.push_back(4354819198 - offset + d);  // 2107-12-31 23:59:58
    }
  // Far out, and where the year no longer fits: localtime_r gives up there.
  for (int shift = 32; shift < 63; ++shift)
    for (int64_t d : {-1, 0, 1}) {
      times.push_back((int64_t{1} << shift) + d);
      times.push_back(-(int64_t{1} << shift) + d);
    }
  for (int64_t edge : {int64_t{67768036191676799}, int64_t{-67768040609740800}})
    for (int64_t d = -90000; d <= 90000; d += 3600) times.push_back(edge + d);
  times.push_back(INT64_MAX);
  times.push_back(INT64_MIN);
  times.push_back(INT64_MAX - 86400);
  times.push_back(INT64_MIN + 86400);
  return times;
}

void expect_as_localtime_r(const std::optional<std::string>& tz,
                           const std::optional<std::string>& tzdir = std::nullopt) {
  ZoneUnderTest zone(tz, tzdir);
  std::vector<std::string> differences;
  std::vector<int64_t> times = times_to_check();
  for (int64_t t : times) {
    std::string difference = zone.difference(t);
    if (!difference.empty()) differences.push_back(difference);
  }
  std::string shown;
  for (size_t i = 0; i < differences.size() && i < 5; ++i) shown += "\n  " + differences[i];
  EXPECT_TRUE(differences.empty()) << "TZ=" << tz.value_or("(unset)") << ": " << differences.size()
                                   << " of " << times.size() << " times differ" << shown;
}

// Zones by file name, each checked where the machine has its file (Debian's tzdata).
class ZoneFileTest : public testing::TestWithParam<const char*> {};

TEST_P(ZoneFileTest, ConvertsAsLocaltimeR) {
  std::string name = GetParam();
  if (name.starts_with(":")) name.erase(0, 1);
  std::string file = name.starts_with("/") ? name : std::string(ZONE_DIRECTORY) + "/" + name;
  if (!exists(file)) GTEST_SKIP() << "this machine has no zone file " << file;
  expect_as_localtime_r(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneFileTest,
                         testing::Values("UTC", "Europe/Berlin", "America/New_York",
                                         "Australia/Lord_Howe", "Asia/Kolkata", "Pacific/Chatham",
                                         "America/St_Johns", ":Europe/Dublin", "America/Sao_Paulo",
                                         "Africa/Casablanca", "Asia/Tehran", "EST5EDT",
                                         "right/Europe/London", "/usr/share/zoneinfo/Asia/Tokyo"),
                         [](const testing::TestParamInfo<const char*>& zone) {
                           std::string name;
                           for (char c : std::string(zone.param)) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

// Rule strings with no zone file beside them (TZDIR an empty directory), the odd and the broken
// ones read as the C library reads them.
TEST(LocalZone, RuleStringsAsLocaltimeR) {
  TempDir empty;
  for (const char* tz : {
           "EST5EDT,M3.2.0,M11.1.0",
           "AEST-10AEDT,M10.1.0,M4.1.0/3",
           "<+0330>-3:30<+0430>,J79/24,J263/24",
           "IST-1GMT0,M10.5.0,M3.5.0/1",
           "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
           "NZST-12NZDT,M9.5.0,M4.1.0/3",
           "XXX3YYY,0/0,365/25",
           "ABC+25:99:99DEF-26,M3.5.6/-167,M10.5.6/167",
           "EST5EDT4,M3.2.0/2:00:00,M11.1.0/2:00:00",
           "EST5EDT,J60,J300",
           "EST5EDT",
           "EST5EDT,",
           "EST5",
           "EST+ 5EDT",
           "EST5/x",
           "EST5EDT,M3.2.0",
           "EST5EDT,M3.6.0,M11.1.0",
           "EST5EDT,J0,J365",
           "<A>5",
           "ab5",
           "Nowhere/Invalid",
           "",
           ":",
       })
    expect_as_localtime_r(tz, empty.path());
}

TEST(LocalZone, UnsetIsTheSystemsZoneAndMissingFilesAreUtc) {
  expect_as_localtime_r(std::nullopt);
  TempDir empty;
  expect_as_localtime_r("Europe/Nowhere", empty.path());
  expect_as_localtime_r(empty.path() + "/missing", empty.path());
}

// A rule string that names a daylight time without rules takes them from the rules file.
TEST(LocalZone, RulesFromTheRulesFile) {
  std::string rules = std::string(ZONE_DIRECTORY) + "/posixrules";
  if (!exists(rules)) GTEST_SKIP() << "this machine has no " << rules;
  expect_as_localtime_r("ABC4DEF");
  expect_as_localtime_r("EST5EDT,");
  expect_as_localtime_r("<-02>2<-01>");
}

// Zone files in a zone directory of the test's own (TZDIR): an old one with 32-bit data only,
// and broken ones, which the C library leaves unused.
TEST(LocalZone, FilesInTheirOwnDirectory) {
  std::string berlin = std::string(ZONE_DIRECTORY) + "/Europe/Berlin";
  if (!exists(berlin)) GTEST_SKIP() << "this machine has no zone file " << berlin;
  TempDir dir;
  std::string bytes = read_bytes(berlin);
  write_bytes(dir.path() + "/Whole", bytes);
  std::string first_version = bytes;
  first_version[4] = '\0';
  write_bytes(dir.path() + "/Old", first_version);
  write_bytes(dir.path() + "/Cut", bytes.substr(0, bytes.size() / 2));
  write_bytes(dir.path() + "/Header", bytes.substr(0, 44));
  std::string no_footer = bytes.substr(0, bytes.rfind('\n', bytes.size() - 2) + 1);
  write_bytes(dir.path() + "/NoFooter", no_footer);
  std::string bad_footer = no_footer + "garbage\n";
  write_bytes(dir.path() + "/BadFooter", bad_footer);
  for (const char* name : {"Whole", "Old", "Cut", "Header", "NoFooter", "BadFooter"})
    expect_as_localtime_r(name, dir.path());
}

}  // namespace
