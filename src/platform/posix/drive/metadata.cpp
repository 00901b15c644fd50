#include "metadata.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

PackedTime pack_host_time(time_t t) {
  constexpr PackedTime EARLIEST{(0 << 9) | (1 << 5) | 1, 0};
  constexpr PackedTime LATEST{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
  struct tm local;
  if (!localtime_r(&t, &local)) return EARLIEST;
  long year = local.tm_year + 1900L;
  if (year < 1980) return EARLIEST;
  if (year > 2107) return LATEST;
  return PackedTime{
      static_cast<FDATE>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday),
      static_cast<FTIME>((local.tm_hour << 11) | (local.tm_min << 5) |
                         (std::min(local.tm_sec, 59) / 2))};
}

void read_meta(int dir, const char* host, uint8_t directory_type, uint8_t* kind, uint64_t* size,
               int64_t* mtime) {
  struct stat st;
  uint8_t k = 0;
  std::string_view name(host);
  if (name.size() > 1 && name[0] == '.' && name != "..") k |= EntryMeta::HIDDEN;
  if (fstatat(dir, host, &st, 0) != 0) {
    int err = errno;
    if (fstatat(dir, host, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) {
        *kind = EntryMeta::GONE;
        return;
      }
      // The directory's own record of the entry is all there is to show.
      *kind = static_cast<uint8_t>(k | EntryMeta::UNREADABLE |
                                   (directory_type == DT_DIR ? EntryMeta::DIRECTORY : 0));
      *size = 0;
      *mtime = 0;
      return;
    }
    if (S_ISLNK(st.st_mode)) {
      k |= EntryMeta::SYSTEM;  // a link whose target is missing or cannot be reached
    } else if (err != ENOENT) {
      k |= EntryMeta::UNREADABLE;
    }
  }
  if (!(k & EntryMeta::SYSTEM)) {
    if (S_ISDIR(st.st_mode))
      k |= EntryMeta::DIRECTORY;
    else if (!S_ISREG(st.st_mode))
      k |= EntryMeta::SYSTEM;
  }
  *kind = k;
  *size = (k & EntryMeta::DIRECTORY) || st.st_size < 0 ? 0 : static_cast<uint64_t>(st.st_size);
  *mtime = st.st_mtime;
}
