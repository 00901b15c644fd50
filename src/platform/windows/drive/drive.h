// The drives of Windows: every drive letter the system reports, each with the current
// directory the system keeps for it, read with FindFirstFileExW (the metadata comes with the
// names, so there is no call per entry) and named by the volume's own short names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends.h"
#include "short_names.h"
#include "win32.h"

// The service code for a Windows error code.
uint16_t service_error(DWORD error);

// The DOS date and time of a file time (UTC), in local time by the time zone rules of that date;
// times before 1980-01-01 00:00:00 read as that moment, after 2107-12-31 23:59:58 as that one,
// and a time that cannot be converted (or a zero one: not recorded) as the earliest.
struct PackedTime {
  FDATE date;
  FTIME time;
};
PackedTime pack_file_time(FILETIME time);

// The rules a file time is taken to local time by, from what the system's zone queries
// answered: the zone's rules for the year of the date, where the system keeps them (the
// dynamic call is there, which Wine lacks, and its query succeeded); else the zone's present
// rules applied to the date; and where the zone cannot be read at all, the system's offset of
// now (FileTimeToLocalFileTime), an hour off across a change of daylight saving time but
// never failing, rather than every date reading as the earliest.
enum class ZoneRules { by_year, present, offset_now };
ZoneRules zone_rules(bool has_dynamic_call, DWORD dynamic_query, DWORD present_query);

// One entry of a directory as the volume gives it.
struct VolumeEntry {
  std::wstring name;        // the long name
  std::wstring short_name;  // the volume's 8.3 name; empty where it keeps none
};

// Each entry's short name: the volume's own where it has one; the long name upper-cased where
// that is a valid 8.3 name already; otherwise an alias by the rules of assign_short_names,
// never equal to a name another entry holds. Where two entries would hold one name, one whose
// long name is that name keeps it, else the first in byte order, and the other gets an alias.
std::vector<ShortName> short_names_of(const std::vector<VolumeEntry>& entries);

// The entry a path component (host text) names among a directory's entries ("." and ".." left
// out), given the short names short_names_of gives them: the entry of that long name exactly;
// else the entry of that short name, in any case (as Windows takes short names); else the first
// in byte order of that long name without regard to case, as the system compares names. So
// every entry's short name names that entry again.
std::optional<size_t> entry_named(const std::vector<VolumeEntry>& entries,
                                  const std::vector<ShortName>& short_names,
                                  std::string_view component);

// The short name an entry of a directory that cannot be read is given: its long name upper-cased
// where that is a valid 8.3 name, else the alias it would have alone in a directory.
std::string short_name_alone(std::wstring_view name);

// The drive of an absolute path (1 is A); 0 for a path on no drive letter, such as a network
// path (\\server\share\dir).
uint16_t drive_of(std::wstring_view path);

// The path in the form that reaches it whatever its length: "\\?\" and the absolute path.
std::wstring extended_path(const std::wstring& absolute);

// The path the free-space calls are given for a directory: its extended form with a backslash
// at the end, as they take directories, so that a directory of any depth is measured.
std::wstring space_query_path(const std::wstring& directory);

// Whether a link leads nowhere, given why its target could not be opened: the target (or its
// network share) is not there, or the links loop. A target that is there but cannot be opened
// (access denied: Windows checks the target's own permissions on the open; a file in use; a
// disk not ready) says nothing about where the link leads, so the link is listed by its own
// attributes (a directory link as a directory), not as a dangling one.
bool target_missing(DWORD open_error);

// The drives as this process finds them. Selecting a drive makes it current for the drive
// services only: the process's working directory is never changed, so each drive's current
// directory stays what the system keeps for it (GetFullPathNameW of "X:").
class WindowsDrives : public Drives {
 public:
  Answer<std::unique_ptr<DirectorySearch>> find(std::string_view spec, uint16_t attr) override;
  uint16_t current_drive() override;
  uint32_t drive_map() override;
  uint16_t select_drive(uint16_t drive) override;
  Answer<std::string> current_directory(uint16_t drive) override;
  Answer<DriveSpace> space(uint16_t drive) override;

 private:
  // The absolute long path of a drive's current directory (0: the current drive's).
  Answer<std::wstring> current_path(uint16_t drive);
  // The absolute long path of the directory a path names on a drive (1 is A).
  Answer<std::wstring> resolve(uint16_t drive, std::string_view path);

  std::optional<std::wstring> searched_;  // the directory searched last, and found
  uint16_t selected_ = 0;                 // the drive selected; 0: the working directory's
};
