// What a search shows of a host entry: its kind, size and last write.
#pragma once

#include <cstdint>
#include <ctime>

#include "services.h"

// The DOS date and time of a host time in local time; times before 1980-01-01 00:00:00 read as
// that moment, times after 2107-12-31 23:59:58 as that one, and a time the host cannot convert
// as the earliest.
struct PackedTime {
  FDATE date;
  FTIME time;
};
PackedTime pack_host_time(time_t t);

// The kind bits of an entry's metadata.
struct EntryMeta {
  static constexpr uint8_t DIRECTORY = 0x01;
  static constexpr uint8_t SYSTEM = 0x02;
  static constexpr uint8_t HIDDEN = 0x04;
  static constexpr uint8_t GONE = 0x40;        // removed since the directory was read
  static constexpr uint8_t UNREADABLE = 0x80;  // its metadata could not be read
};

// Reads the metadata of the entry host in the open directory dir, following links: a link
// counts as what it points to, a dangling one as a system entry; devices, FIFOs and sockets are
// system entries and are never opened. directory_type is the entry's d_type, all there is to go
// by when its metadata cannot be read.
void read_meta(int dir, const char* host, uint8_t directory_type, uint8_t* kind, uint64_t* size,
               int64_t* mtime);
