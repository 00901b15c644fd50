// The drives of Windows: every drive letter the system reports, each with the current
// directory the system keeps for it, read with FindFirstFileExW (the metadata comes with the
// names, so there is no call per entry) and named by the volume's own short names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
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

// One entry of a directory as the volume gives it.
struct VolumeEntry {
  std::wstring name;        // the long name
  std::wstring short_name;  // the volume's 8.3 name; empty where it keeps none
};

// Each entry's short name: the volume's own where it has one; the long name upper-cased where
// that is a valid 8.3 name already; otherwise an alias by the rules of assign_short_names,
// never equal to a name another entry holds.
std::vector<ShortName> short_names_of(const std::vector<VolumeEntry>& entries);

// The path in the form that reaches it whatever its length: "\\?\" and the absolute path.
std::wstring extended_path(const std::wstring& absolute);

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
};
