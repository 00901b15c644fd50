// Local time as the C library of GNU systems gives it, computed from a zone's rules read once:
// a time zone file (TZif) with the rule string of its footer, or a rule string alone (TZ's
// POSIX form). The offsets from UTC are kept for the spans between transitions, so that a
// conversion is a search and arithmetic: it takes no lock and any thread may make it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packed_time.h"

// A moment broken down in a zone, as localtime_r breaks it down.
struct ZoneTime {
  LocalTime local;
  int weekday = 0;   // 0 (Sunday) to 6
  int year_day = 0;  // 0 to 365
  bool dst = false;
  int64_t utc_offset = 0;  // seconds east of UTC
};

// One change of a rule string: the day (Jn, n or Mm.n.d), the time of day and the offset in
// force before it, as the C library keeps them.
struct ZoneChange {
  enum Kind : uint8_t { day_of_year, julian_day, month_week_day } kind = day_of_year;
  uint16_t month = 0, week = 0, day = 0;
  int32_t seconds = 0;  // the time of day of the change, in the time before it
  int64_t offset = 0;   // seconds east of UTC
};

// A rule string's standard time ([0], with the change to daylight time) and daylight time
// ([1], with the change back). All zero is UTC.
struct ZoneRules {
  ZoneChange change[2];
};

class TimeZone {
 public:
  // The years whose offsets a zone of rules keeps from the start; times outside them are
  // computed from the rules on each conversion.
  static constexpr int FIRST_KEPT_YEAR = 1970;
  static constexpr int LAST_KEPT_YEAR = 2110;

  // UTC, the zone where none can be read.
  TimeZone() : TimeZone(ZoneRules{}, LAST_KEPT_YEAR) {}

  // A time zone file, any version; none where the C library would not use it (and where its
  // transitions are out of order, which it leaves undefined).
  static std::optional<TimeZone> from_file(std::string_view bytes,
                                           int last_kept_year = LAST_KEPT_YEAR);

  // A rule string as TZ gives it ("EST5EDT,M3.2.0,M11.1.0"), read as the C library reads it,
  // odd forms and leftovers included. One that names a daylight time but gives no rules for it
  // takes them from the file default_rules reads (the C library's "posixrules"), where that is
  // a usable file, else the United States' rules.
  static TimeZone from_rules(std::string_view text,
                             const std::function<std::optional<std::string>()>& default_rules,
                             int last_kept_year = LAST_KEPT_YEAR);

  // The moment t (seconds since 1970 UTC) in this zone; none where localtime_r fails (a year
  // beyond the range of int).
  std::optional<ZoneTime> local(int64_t t) const;

 private:
  struct Offset {
    int64_t seconds = 0;
    bool dst = false;
    friend bool operator==(const Offset&, const Offset&) = default;
  };
  struct Leap {
    int64_t at;
    int64_t correction;
  };

  struct FromFile {};
  explicit TimeZone(FromFile) : from_file_(true) {}
  TimeZone(const ZoneRules& rules, int last_kept_year);
  void keep(int64_t start, Offset offset);
  void keep_rules_from(int64_t from, int last_kept_year);
  Offset by_rules(int64_t year, int64_t t) const;

  // The offsets kept from table_from_ until rules_from_: starts_[i] is where offsets_[i]
  // begins, and it lasts until starts_[i + 1]. Before and after, the offsets come from the
  // rules (a file's zone: before_ before, its footer's rules or last_ after).
  std::vector<int64_t> starts_;
  std::vector<Offset> offsets_;
  int64_t table_from_ = INT64_MAX;
  int64_t rules_from_ = INT64_MAX;
  std::optional<ZoneRules> rules_;
  // A file's zone: its offset before its first transition, the type of its last transition.
  bool from_file_ = false;
  Offset before_;
  Offset last_;
  std::vector<Leap> leaps_;

  friend struct ZoneFile;
};
