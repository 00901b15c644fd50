/*
 * Reduces a raw directory entry to the attributes, size and packed local time a search reports.
 * Ordinary entries need no further file access; a link's target is opened, and the error of a
 * failed open decides between a dangling link and one described by its own data. Times go through
 * a conversion whose zone rules are chosen once per process.
 */
#include "metadata.h"

#include "host_error.h"
#include "long_paths.h"

namespace {

// A reparse point with any other tag is treated as an ordinary entry and its target is never
// opened.
bool is_link(const RawEntry& entry) {
  // Wine marks a link with no tag.
  return (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (entry.reparse_tag == IO_REPARSE_TAG_SYMLINK ||
          entry.reparse_tag == IO_REPARSE_TAG_MOUNT_POINT || entry.reparse_tag == 0);
}

}  // namespace

EntryFacts facts_of(const std::wstring& dir, const RawEntry& entry) {
  EntryFacts meta;
  if (entry.attributes & FILE_ATTRIBUTE_HIDDEN) meta.attr |= FILE_HIDDEN;
  if (entry.attributes & FILE_ATTRIBUTE_SYSTEM) meta.attr |= FILE_SYSTEM;
  // These start as the entry's own values, so a link whose target exists but cannot be read falls
  // through with usable data.
  DWORD attributes = entry.attributes;
  uint64_t size = entry.size;
  FILETIME written = entry.written;
  if (is_link(entry)) {
    // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so the handle is the target's, not the link's.
    // Backup semantics allow the target to be a directory.
    HANDLE target = CreateFileW(extended_path(join(dir, entry.name)).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    DWORD error = target == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    bool found = target != INVALID_HANDLE_VALUE && GetFileInformationByHandle(target, &info);
    if (target != INVALID_HANDLE_VALUE) {
      // Read before CloseHandle, which may replace the last error.
      if (!found) error = GetLastError();
      CloseHandle(target);
    }
    if (found) {
      attributes = info.dwFileAttributes;
      // A high half of 1 and a low half of 5 make 4294967301; widening first keeps the shift from
      // losing the high half.
      size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
      written = info.ftLastWriteTime;
    } else if (target_missing(error)) {
      // Returns before the directory test, so a dangling directory link is not marked as a
      // directory and takes its time from the link.
      meta.attr |= FILE_SYSTEM;
      meta.written = pack_file_time(entry.written);
      return meta;
    }
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    meta.attr |= FILE_DIRECTORY;
    size = 0;
  }
  meta.size = size;
  meta.written = pack_file_time(written);
  return meta;
}

ZoneRules zone_rules(bool has_dynamic_call, DWORD dynamic_query, DWORD present_query) {
  // Only TIME_ZONE_ID_INVALID is failure; TIME_ZONE_ID_UNKNOWN is a good answer from a zone
  // without daylight saving time.
  if (has_dynamic_call && dynamic_query != TIME_ZONE_ID_INVALID) return ZoneRules::by_year;
  if (present_query != TIME_ZONE_ID_INVALID) return ZoneRules::present;
  return ZoneRules::offset_now;
}

PackedTime pack_file_time(FILETIME time) {
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return EARLIEST_TIME;
  using ToLocalEx =
      BOOL(WINAPI*)(const DYNAMIC_TIME_ZONE_INFORMATION*, const SYSTEMTIME*, SYSTEMTIME*);
  static const auto to_local_ex = reinterpret_cast<ToLocalEx>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SystemTimeToTzSpecificLocalTimeEx")));
  // Each zone query read once: without it the conversion reads the zone again for every time.
  struct Zone {
    DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
    TIME_ZONE_INFORMATION present{};
    ZoneRules rules = ZoneRules::offset_now;
  };
  // Initialized at the first nonzero time and kept, so by_year and present do not notice a zone
  // changed while the program runs.
  static const Zone zone = [] {
    Zone z;
    DWORD dynamic = to_local_ex ? GetDynamicTimeZoneInformation(&z.dynamic) : TIME_ZONE_ID_INVALID;
    z.rules = zone_rules(to_local_ex != nullptr, dynamic, GetTimeZoneInformation(&z.present));
    return z;
  }();
  SYSTEMTIME utc, local;
  FILETIME local_time;
  switch (zone.rules) {
    // to_local_ex may be called unchecked here: zone_rules gives by_year only when the call was
    // found.
    case ZoneRules::by_year:
      if (!FileTimeToSystemTime(&time, &utc) || !to_local_ex(&zone.dynamic, &utc, &local))
        return EARLIEST_TIME;
      break;
    case ZoneRules::present:
      if (!FileTimeToSystemTime(&time, &utc) ||
          !SystemTimeToTzSpecificLocalTime(&zone.present, &utc, &local))
        return EARLIEST_TIME;
      break;
    case ZoneRules::offset_now:
      if (!FileTimeToLocalFileTime(&time, &local_time) ||
          !FileTimeToSystemTime(&local_time, &local))
        return EARLIEST_TIME;
      break;
  }
  return pack_local_time(
      LocalTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond});
}

bool target_missing(DWORD open_error) {
  return names_nothing(open_error) || open_error == ERROR_CANT_RESOLVE_FILENAME;  // a loop of links
}
