/*
 * Answers the drive services by turning drive numbers and host-text paths into absolute wide
 * paths, then listing, naming or measuring what they lead to. A search goes from the spec's drive
 * through resolve, which starts at current_path or the root, to read_directory, the policy's
 * choice of entries and facts_of for their metadata. Two pieces of state link the calls: selected_
 * stands in for drive 0, and searched_ lets space measure the directory that find read last.
 * Failures travel back as an Answer's error.
 */
#include "drive.h"

#include <algorithm>
#include <memory>

#include "dir_read.h"
#include "host_error.h"
#include "listed_search.h"
#include "long_paths.h"
#include "metadata.h"
#include "resolve.h"
#include "search_policy.h"

uint32_t WindowsDrives::drive_map() { return GetLogicalDrives(); }

uint16_t WindowsDrives::current_drive() {
  if (selected_ != 0) return selected_;
  Answer<std::wstring> here = current_path(0);
  return here.error == NO_ERROR ? drive_of(here.value) : 0;
}

uint16_t WindowsDrives::select_drive(uint16_t drive) {
  // Bit 0 of the map is A, so drive 3 tests the value 4. The range check comes first, as it keeps
  // the shift within the map's 32 bits.
  if (drive < 1 || drive > 26 || !(drive_map() & (1u << (drive - 1)))) return ERROR_INVALID_DRIVE;
  selected_ = drive;
  return NO_ERROR;
}

Answer<std::wstring> WindowsDrives::current_path(uint16_t drive) {
  // Still 0 when no drive was selected, which makes the loop ask for the process's working
  // directory.
  if (drive == 0) drive = selected_;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = drive == 0
                       ? GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data())
                       : GetFullPathNameW(drive_text(drive).c_str(),
                                          static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0)
      return failure_of(GetLastError(), drive == 0 ? "GetCurrentDirectoryW" : "GetFullPathNameW");
    // On success the length leaves out the terminating null and is below the buffer's size. When
    // the buffer is too small it is the size needed, null included, so the loop grows the buffer
    // and asks again, as often as the directory changes to a longer one in between.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  // "\\?\C:\dir" becomes "C:\dir", the form drive_of and is_root recognise. "\\?\UNC\..." has N at
  // index 5 and stays as it is.
  if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() > 6 && path[5] == L':') path.erase(0, 4);
  // A root such as "C:\" has three characters and keeps its backslash, without which it would mean
  // the drive's current directory.
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return {path, NO_ERROR};
}

Answer<std::string> WindowsDrives::current_directory(uint16_t drive) {
  if (drive != 0 && (drive > 26 || !(drive_map() & (1u << (drive - 1)))))
    return {{}, ERROR_INVALID_DRIVE};
  Answer<std::wstring> here = current_path(drive);
  if (here.error != NO_ERROR) return here.failure();
  // A working directory on a network path has no drive letter, and short_path_of takes the first
  // three characters as a drive's root.
  if (drive_of(here.value) == 0) return {{}, ERROR_PATH_NOT_FOUND};
  return short_path_of(here.value);
}

Answer<std::wstring> WindowsDrives::resolve(uint16_t drive, std::string_view path) {
  std::wstring dir;
  if (from_root(path)) {
    dir = drive_text(drive) + L"\\";
  } else {
    Answer<std::wstring> here = current_path(drive);
    if (here.error != NO_ERROR) return here;
    dir = here.value;
  }
  for (std::string_view component : components_of(path)) {
    if (component == ".") continue;
    if (component == "..") {
      // Works on the path's text: after a link, ".." leads back to the directory holding the link.
      // At a root it stays there.
      dir = parent_of(dir);
      continue;
    }
    Answer<RawEntry> entry = step_into(dir, component);
    if (entry.error != NO_ERROR) return entry.failure();
    if (!(entry.value.attributes & FILE_ATTRIBUTE_DIRECTORY)) return {{}, ERROR_DIRECTORY};
    // The entry's stored long name is appended, not the component as typed, so a short name or
    // another case doesn't stay in the path.
    dir = join(dir, entry.value.name);
  }
  return {dir, NO_ERROR};
}

Answer<std::unique_ptr<DirectorySearch>> WindowsDrives::find(std::string_view spec, uint16_t attr) {
  // Cleared first, so that after a failed search space falls back to the drive itself instead of
  // an earlier directory.
  searched_.reset();
  SpecParts parts = split_spec(spec);
  uint16_t drive = current_drive();
  if (parts.drive != 0) {
    char letter = parts.drive >= 'a' && parts.drive <= 'z' ? static_cast<char>(parts.drive - 32)
                                                           : parts.drive;
    if (letter < 'A' || letter > 'Z' || !(drive_map() & (1u << (letter - 'A'))))
      return {nullptr, ERROR_INVALID_DRIVE};
    drive = static_cast<uint16_t>(letter - 'A' + 1);
  }
  Answer<std::wstring> dir = resolve(drive, parts.directory);
  if (dir.error != NO_ERROR) return dir.failure();
  DirectoryRead read = read_directory(dir.value);
  if (read.failed) return failure_of(read.failed, "FindFirstFileExW");
  searched_ = dir.value;

  DirectoryNames names = names_of(read.entries);
  // A drive's root has no "." and ".." entries to offer.
  const bool with_dots = !is_root(dir.value);
  std::vector<uint32_t> chosen = selected_entries(names, parts.final_component, with_dots);
  auto search = std::make_unique<ListedSearch>(attr);
  search->reserve(chosen.size());
  for (uint32_t index : chosen) {
    if (index == DOT_ENTRY || index == DOT_DOT_ENTRY) {
      // "." and ".." as the read gave them, else as the directory and its parent tell.
      std::optional<RawEntry>& dots = index == DOT_ENTRY ? read.dot : read.dot_dot;
      DWORD ignored = 0;
      // If this lookup fails too, the empty entry below has a zero time, which pack_file_time
      // gives as EARLIEST_TIME.
      if (!dots) dots = entry_at(index == DOT_ENTRY ? dir.value : parent_of(dir.value), &ignored);
      RawEntry raw = dots.value_or(RawEntry{});
      raw.attributes |= FILE_ATTRIBUTE_DIRECTORY;
      // With this bit left on, facts_of could take the entry for a link and try to open a target
      // under dir by its name.
      raw.attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT);
      search->add(facts_of(dir.value, raw));
    } else {
      search->add(facts_of(dir.value, read.entries[index]));
    }
  }
  search->name(names.take_short_names(), chosen);
  // The entries read before the failure are still returned; the failure goes with them.
  if (read.stopped) search->set_read_failure(failure_of(read.stopped, "FindNextFileW"));
  return {std::move(search), NO_ERROR};
}

Answer<DriveSpace> WindowsDrives::space(uint16_t drive) {
  std::wstring dir;
  // The searched directory can lie on another volume than its drive's root, through a mount point
  // or a link, so it is measured itself where the drive matches.
  if (searched_ && (drive == 0 || drive == drive_of(*searched_))) {
    dir = *searched_;
  } else if (drive == 0) {
    Answer<std::wstring> here = current_path(0);
    if (here.error != NO_ERROR) return here.failure();
    dir = here.value;
  } else {
    if (drive > 26 || !(drive_map() & (1u << (drive - 1)))) return {{}, ERROR_INVALID_DRIVE};
    dir = drive_text(drive) + L"\\";
  }
  // Without the extended form these calls fail past 260 characters unless the system was told
  // to allow long paths, and the summary would show no space at all.
  const std::wstring query = space_query_path(dir);
  ULARGE_INTEGER available, total, free;
  if (!GetDiskFreeSpaceExW(query.c_str(), &available, &total, &free))
    return failure_of(GetLastError(), "GetDiskFreeSpaceExW");
  DriveSpace space;
  // The volume's root is part of the path, so a buffer of the path's length holds it.
  std::wstring root(query.size() + 1, L'\0');
  // The calls below give the cluster size, which GetDiskFreeSpaceExW doesn't tell, and need the
  // volume's root. Eight sectors of 512 bytes make a unit of 4096. The two unit counts go unused,
  // as the 64-bit totals above serve instead.
  DWORD sectors = 0, bytes = 0, free_units = 0, units = 0;
  uint64_t unit = 4096;  // where the volume does not say
  if (GetVolumePathNameW(query.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    root.resize(wcslen(root.c_str()));
    // Zero sectors or bytes would make unit 0, the divisor further down.
    if (GetDiskFreeSpaceW(root.c_str(), &sectors, &bytes, &free_units, &units) && sectors && bytes)
      unit = uint64_t{sectors} * bytes;
  }
  // Opening a directory needs FILE_FLAG_BACKUP_SEMANTICS. A failure here doesn't fail the call:
  // file_system_id just keeps its initial value.
  HANDLE handle = CreateFileW(query.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  if (handle != INVALID_HANDLE_VALUE) {
    if (GetFileInformationByHandle(handle, &info)) space.file_system_id = info.dwVolumeSerialNumber;
    CloseHandle(handle);
  }
  space.unit_bytes = unit;
  // Rounds down to whole units: 1000000 bytes in units of 4096 are 244.
  space.units = total.QuadPart / unit;
  space.units_available = available.QuadPart / unit;
  return {space, NO_ERROR};
}
