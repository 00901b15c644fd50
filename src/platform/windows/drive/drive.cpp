/*
 * Turns drive numbers and entry names into absolute Windows paths and answers directory, listing
 * and free-space questions about them. A directory is just its path, so opening a root, a current
 * directory or a parent makes an object without asking whether the path exists, while a child is
 * looked up first. Drive 0 means the selected drive, or the working directory's while none is
 * selected. The selection and the directory searched last are the state kept between calls, and
 * the latter steers the space query.
 */
#include "drive.h"

#include <algorithm>
#include <memory>

#include "dir_read.h"
#include "host_error.h"
#include "host_text.h"
#include "long_paths.h"
#include "metadata.h"

namespace {

// The characters Windows takes as wildcards where a lookup names an entry: no long name or
// short name holds one.
bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?<>\"") != std::string_view::npos;
}

// The cast is unchecked: a directory handed to WindowsTree must be a WindowsDirectory. The
// reference lives only as long as dir does.
const std::wstring& path_of(const HostDirectory& dir) {
  return static_cast<const WindowsDirectory&>(dir).path();
}

Answer<std::unique_ptr<HostDirectory>> directory(std::wstring path) {
  return {std::make_unique<WindowsDirectory>(std::move(path))};
}

}  // namespace

bool WindowsDirectory::is_root() const { return ::is_root(path_); }

std::string WindowsDirectory::identity() const { return utf8_from_utf16(path_); }

uint32_t WindowsTree::drive_map() { return GetLogicalDrives(); }

uint16_t WindowsTree::current_drive() {
  if (selected_ != 0) return selected_;
  // Until a drive is selected the answer follows the working directory and is asked for again at
  // each call; a failure or a network path gives 0.
  Answer<std::wstring> here = current_long_path(0);
  return here.ok() ? drive_of(here.value()) : 0;
}

uint16_t WindowsTree::select_drive(uint16_t drive) {
  // Bit 0 of the map is A, so drive 3 (C) tests 1 << 2 = 4. The range is checked first, which
  // keeps the shift between 0 and 25.
  if (drive < 1 || drive > 26 || !(drive_map() & (1u << (drive - 1)))) return ERROR_INVALID_DRIVE;
  selected_ = drive;
  return NO_ERROR;
}

Answer<std::wstring> WindowsTree::current_long_path(uint16_t drive) {
  // May still be 0 after this, when nothing was selected; the process's own working directory is
  // then asked for.
  if (drive == 0) drive = selected_;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = drive == 0
                       ? GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data())
                       : GetFullPathNameW(drive_text(drive).c_str(),
                                          static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0)
      return failure_of(GetLastError(), drive == 0 ? "GetCurrentDirectoryW" : "GetFullPathNameW");
    // Both calls return the length without the terminator when the path fits, and the size needed
    // with it when it does not. Only a length below the buffer's size is therefore success;
    // otherwise the buffer grows and the call is repeated, again if the directory changed
    // meanwhile.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  // "\\?\C:\dir" has its colon at index 5 and becomes "C:\dir"; "\\?\UNC\..." does not match and
  // keeps its prefix.
  if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() > 6 && path[5] == L':') path.erase(0, 4);
  // "C:\a\" loses its last backslash, but "C:\" (three characters) must keep it to remain a root.
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  if (drive_of(path) == 0) return Failure{ERROR_PATH_NOT_FOUND};  // on no drive
  return path;
}

Answer<std::unique_ptr<HostDirectory>> WindowsTree::open_root(uint16_t drive) {
  return directory(drive_text(drive) + L"\\");
}

Answer<std::unique_ptr<HostDirectory>> WindowsTree::open_current(uint16_t drive) {
  Answer<std::wstring> here = current_long_path(drive);
  if (!here.ok()) return here.failure();
  return directory(here.value());
}

Answer<std::vector<std::string>> WindowsTree::current_path(uint16_t drive) {
  Answer<std::wstring> here = current_long_path(drive);
  if (!here.ok()) return here.failure();
  std::vector<std::string> components;
  const std::wstring& path = here.value();
  // Starts after "C:\". For "C:\a\b" it takes "a" at 3 and "b" at 5, where no backslash follows
  // and the path's size ends the component. A root gives an empty list.
  for (size_t pos = 3; pos < path.size();) {
    size_t end = std::min(path.find(L'\\', pos), path.size());
    if (end > pos) components.push_back(utf8_from_utf16(path.substr(pos, end - pos)));
    pos = end + 1;
  }
  return {components};
}

Answer<std::unique_ptr<HostDirectory>> WindowsTree::open_child(HostDirectory& dir,
                                                               std::string_view name) {
  // Refused before the system sees it, which would take it as a pattern.
  if (has_wildcard(name)) return Failure{ERROR_FILE_NOT_FOUND};
  std::wstring wide = utf16_from_utf8(name);
  DWORD error = 0;
  std::optional<RawEntry> typed = entry_at(join(path_of(dir), wide), &error);
  if (!typed) {
    // Answered here because failure_of would turn these codes into ERROR_PATH_NOT_FOUND, while
    // only the last name is known to be missing to the caller.
    if (names_nothing(error)) return Failure{ERROR_FILE_NOT_FOUND};
    return failure_of(error, "FindFirstFileExW");
  }
  // Compared before the directory test, so a file found under another case or a short name counts
  // as not found, not as ERROR_DIRECTORY.
  if (typed->name != wide) return Failure{ERROR_FILE_NOT_FOUND};
  if (!(typed->attributes & FILE_ATTRIBUTE_DIRECTORY)) return Failure{ERROR_DIRECTORY};
  return directory(join(path_of(dir), typed->name));
}

Answer<std::unique_ptr<HostDirectory>> WindowsTree::open_parent(HostDirectory& dir) {
  return directory(parent_of(path_of(dir)));
}

std::unique_ptr<DirectoryListing> WindowsTree::list(HostDirectory& dir) {
  return std::make_unique<WindowsListing>(path_of(dir), read_directory(path_of(dir)));
}

std::optional<EntryFacts> WindowsTree::entry_facts(HostDirectory& dir, std::string_view name) {
  // The same exact-name rule as open_child, but every failure gives an empty answer and the error
  // code is dropped.
  if (has_wildcard(name)) return std::nullopt;
  std::wstring wide = utf16_from_utf8(name);
  DWORD error = 0;
  std::optional<RawEntry> entry = entry_at(join(path_of(dir), wide), &error);
  if (!entry || entry->name != wide) return std::nullopt;
  return facts_of(path_of(dir), *entry);
}

void WindowsTree::note_searched(const HostDirectory* dir) {
  // Null forgets the directory. Otherwise the path is copied, so dir need not outlive the call.
  searched_.reset();
  if (dir) searched_ = path_of(*dir);
}

Answer<DriveSpace> WindowsTree::space(uint16_t drive) {
  std::wstring dir;
  // The searched directory itself is measured, not its drive's root, since a volume may be mounted
  // on a folder below that root. For drive 0 it is taken whatever drive it is on.
  if (searched_ && (drive == 0 || drive == drive_of(*searched_))) {
    dir = *searched_;
  } else if (drive == 0) {
    Answer<std::wstring> here = current_long_path(0);
    if (!here.ok()) return here.failure();
    dir = here.value();
  } else {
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
  DWORD sectors = 0, bytes = 0, free_units = 0, units = 0;
  uint64_t unit = 4096;  // where the volume does not say
  if (GetVolumePathNameW(query.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    root.resize(wcslen(root.c_str()));
    // Only the cluster size is taken from this call, for example 8 sectors of 512 bytes = 4096.
    // Zero answers are refused because unit divides below.
    if (GetDiskFreeSpaceW(root.c_str(), &sectors, &bytes, &free_units, &units) && sectors && bytes)
      unit = uint64_t{sectors} * bytes;
  }
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory. If the open or the query
  // fails, the space is still reported, without a serial number set here.
  HANDLE handle = CreateFileW(query.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  if (handle != INVALID_HANDLE_VALUE) {
    if (GetFileInformationByHandle(handle, &info)) space.file_system_id = info.dwVolumeSerialNumber;
    CloseHandle(handle);
  }
  space.unit_bytes = unit;
  // Whole units only: 1,000,000 bytes in units of 4096 give 244.
  space.units = total.QuadPart / unit;
  space.units_available = available.QuadPart / unit;
  return space;
}
