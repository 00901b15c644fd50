// Drive C: on the host: its root is "/", its current directory the process's working directory,
// its names the short names of the FAT view (short_names.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/statvfs.h>
#include <vector>

#include "backend.h"
#include "short_names.h"

// The DOS date and time of a host time in local time; times before 1980-01-01 00:00:00 read as
// that moment, times after 2107-12-31 23:59:58 as that one, and a time the host cannot convert
// as the earliest.
struct PackedTime {
  FDATE date;
  FTIME time;
};
PackedTime pack_host_time(time_t t);

class HostDrives : public Drives {
 public:
  HostDrives();
  ~HostDrives() override;
  uint16_t find_first(const char* spec, HDIR* handle, uint16_t attr, FILEFINDBUF* buffer,
                      uint16_t* count) override;
  uint16_t find_next(HDIR handle, FILEFINDBUF* buffer, uint16_t* count) override;
  uint16_t find_close(HDIR handle) override;
  uint16_t query_current_disk(uint16_t* drive, uint32_t* drive_map) override;
  uint16_t select_disk(uint16_t drive) override;
  uint16_t query_current_dir(uint16_t drive, char* buffer, uint16_t* length) override;
  uint16_t query_fs_info(uint16_t drive, FSALLOCATE* info) override;

  struct Search;

 private:
  std::map<HDIR, std::unique_ptr<Search>> searches_;
  HDIR next_handle_ = 1;
  // The file system of the directory searched last; none: the current directory's.
  std::optional<struct statvfs> searched_fs_;
};
