// The host's local time zone, read as the C library reads it from TZ and the zone files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "time_zone.h"

// What decides the zone: TZ and TZDIR as the environment has them, and whether the program runs
// with privileges it was given (set-user-ID), where the C library reads only the system's zone
// files.
struct ZoneSettings {
  std::optional<std::string> tz;
  std::optional<std::string> tzdir;
  bool secure = false;
  friend bool operator==(const ZoneSettings&, const ZoneSettings&) = default;
};

// The zone the C library's localtime_r uses under these settings: TZ unset, /etc/localtime; TZ
// empty, "Universal"; TZ "name" or ":name", the file name under TZDIR (/usr/share/zoneinfo by
// default) or at the absolute path name; where that is no zone file, TZ as a rule string; and
// UTC where neither gives a zone.
TimeZone read_time_zone(const ZoneSettings& settings);

// This process's zone, read at its first use and read again when TZ or TZDIR has changed since.
// Any thread may ask; a conversion in the zone it answers takes no lock.
std::shared_ptr<const TimeZone> local_time_zone();
