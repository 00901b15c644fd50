#include "local_zone.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "fd.h"
#include "threads.h"

namespace {

constexpr std::string_view DEFAULT_ZONE = "/etc/localtime";
constexpr std::string_view ZONE_DIRECTORY = "/usr/share/zoneinfo";

// A zone file's bytes: a regular file that begins as one does. Nothing else is read, so that a
// TZ naming a large file or a FIFO costs nothing.
std::optional<std::string> read_zone_file(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes(4, '\0');
  if (::read(fd.get(), bytes.data(), 4) != 4 || bytes != "TZif") return std::nullopt;
  bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t have = 4;
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t got = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  return bytes;
}

// Where the C library looks for the zone file name: an absolute path as it is, another name
// under the zone directory; none for an empty name, or, with privileges, for a file outside the
// system's zones.
std::optional<std::string> zone_file_path(const ZoneSettings& settings, const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (settings.secure &&
      ((name[0] == '/' && name != DEFAULT_ZONE && !name.starts_with(ZONE_DIRECTORY)) ||
       name.find("../") != std::string::npos))
    return std::nullopt;
  if (name[0] == '/') return name;
  std::string directory(ZONE_DIRECTORY);
  if (!settings.secure && settings.tzdir && !settings.tzdir->empty()) directory = *settings.tzdir;
  return directory + "/" + name;
}

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace

TimeZone read_time_zone(const ZoneSettings& settings) {
  std::string name(DEFAULT_ZONE);
  if (settings.tz) {
    name = settings.tz->empty() ? "Universal" : *settings.tz;
    if (name[0] == ':') name.erase(0, 1);
  }
  if (std::optional<std::string> path = zone_file_path(settings, name))
    if (std::optional<std::string> bytes = read_zone_file(*path))
      if (std::optional<TimeZone> zone = TimeZone::from_file(*bytes)) return *zone;
  if (name.empty() || name == DEFAULT_ZONE) return TimeZone();
  return TimeZone::from_rules(name, [&]() -> std::optional<std::string> {
    std::optional<std::string> path = zone_file_path(settings, "posixrules");
    return path ? read_zone_file(*path) : std::nullopt;
  });
}

std::shared_ptr<const TimeZone> local_time_zone() {
  static Mutex lock;
  static std::optional<ZoneSettings> read_for;
  static std::shared_ptr<const TimeZone> zone;
  ZoneSettings now{env("TZ"), env("TZDIR"), getauxval(AT_SECURE) != 0};
  std::lock_guard<Mutex> held(lock);
  if (!zone || now != read_for) {
    zone = std::make_shared<const TimeZone>(read_time_zone(now));
    read_for = std::move(now);
  }
  return zone;
}
