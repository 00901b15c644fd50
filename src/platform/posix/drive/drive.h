// Drive C: on the host: its root is "/", its current directory the process's working directory,
// its names the short names of the FAT view (short_names.h), its searches the search policy's
// (search_policy.h) over what the host's directories and entries tell.
#pragma once

#include <sys/statvfs.h>

#include <cstdint>
#include <optional>

#include "backends.h"
#include "dir_names.h"

class PosixDrives : public Drives {
 public:
  Answer<std::unique_ptr<DirectorySearch>> find(std::string_view spec, uint16_t attr) override;
  uint16_t current_drive() override;
  uint32_t drive_map() override;
  uint16_t select_drive(uint16_t drive) override;
  Answer<std::string> current_directory(uint16_t drive) override;
  Answer<DriveSpace> space(uint16_t drive) override;

 private:
  NameCache cache_;
  // The file system of the directory searched last; none: the current directory's.
  std::optional<struct statvfs> searched_fs_;
};
