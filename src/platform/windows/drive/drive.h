// The drives of Windows: every drive letter the system reports, each with the current
// directory the system keeps for it, named by the volume's own short names, searched by the
// search policy (search_policy.h) over what FindFirstFileExW reads of a directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backends.h"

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
