#include "metadata.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

PackedTime pack_host_time(int64_t t, const TimeZone& zone) {
  std::optional<ZoneTime> local = zone.local(t);
  return pack_local_time(local ? std::optional<LocalTime>(local->local) : std::nullopt);
}

EntryFacts read_entry(int dir, const char* name, uint8_t directory_type, LocalTimes& times) {
  EntryFacts facts;
  // A dot begins a hidden name, "." and ".." aside; tested without measuring the name.
  if (name[0] == '.' && name[1] != '\0' && !(name[1] == '.' && name[2] == '\0'))
    facts.attr |= FILE_HIDDEN;
  struct stat st;
  if (fstatat(dir, name, &st, 0) != 0) {
    int err = errno;
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) {
        facts.gone = true;
        return facts;
      }
      // The directory's own record of the entry is all there is to show.
      facts.unreadable = true;
      if (directory_type == DT_DIR) facts.attr |= FILE_DIRECTORY;
      facts.written = EARLIEST_TIME;
      return facts;
    }
    if (S_ISLNK(st.st_mode)) {
      facts.attr |= FILE_SYSTEM;  // a link whose target is missing or cannot be reached
    } else if (err != ENOENT) {
      facts.unreadable = true;
    }
  }
  if (!(facts.attr & FILE_SYSTEM)) {
    if (S_ISDIR(st.st_mode))
      facts.attr |= FILE_DIRECTORY;
    else if (!S_ISREG(st.st_mode))
      facts.attr |= FILE_SYSTEM;
  }
  facts.size =
      (facts.attr & FILE_DIRECTORY) || st.st_size < 0 ? 0 : static_cast<uint64_t>(st.st_size);
  facts.written = times.of(st.st_mtime);
  return facts;
}
