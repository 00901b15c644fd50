#include "drive.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "command_line.h"
#include "cp437.h"
#include "short_pattern.h"

namespace {

constexpr PackedTime EARLIEST{(0 << 9) | (1 << 5) | 1, 0};
constexpr PackedTime LATEST{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};

constexpr uint16_t SEARCHED_BITS = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;

// The name's CP437 form upper-cased when it is a valid 8.3 name that way; nothing otherwise.
std::optional<std::string> as_short_name(std::wstring_view name) {
  if (name.empty() || name.size() > 12) return std::nullopt;
  std::string text = cp437_from_utf8(utf8_from_utf16(name), '\0');
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (!is_valid_short_name(text) || is_device_name(text)) return std::nullopt;
  return text;
}

ShortName short_name(std::string_view text) {
  ShortName name;
  std::copy_n(text.begin(), std::min<size_t>(text.size(), 12), name.text.begin());
  return name;
}

bool is_root(const std::wstring& path) {
  return path.size() == 3 && path[1] == L':' && path[2] == L'\\';
}

std::wstring join(const std::wstring& dir, std::wstring_view name) {
  std::wstring path = dir;
  if (path.empty() || path.back() != L'\\') path += L'\\';
  path += name;
  return path;
}

// Whether a's characters come before b's, as host text (UTF-8) orders them: by code point,
// an unpaired surrogate by its own code.
bool in_byte_order(std::wstring_view a, std::wstring_view b) {
  auto code_at = [](std::wstring_view text, size_t& i) {
    char32_t c = static_cast<char16_t>(text[i++]);
    if (c >= 0xD800 && c < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[i++]) - 0xDC00);
    return c;
  };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = code_at(a, i), y = code_at(b, j);
    if (x != y) return x < y;
  }
  return i == a.size() && j < b.size();
}

// The characters Windows takes as wildcards where a lookup names an entry: no long name or
// short name holds one.
bool has_wildcard(std::string_view component) {
  return component.find_first_of("*?<>\"") != std::string_view::npos;
}

bool equal_ignoring_case(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The first entry, in byte order, whose long name is name without regard to case.
template <typename Entries>
std::optional<size_t> named_ignoring_case(const Entries& entries, std::wstring_view name) {
  std::optional<size_t> found;
  for (size_t i = 0; i < entries.size(); ++i)
    if ((!found || in_byte_order(entries[i].name, entries[*found].name)) &&
        equal_ignoring_case(entries[i].name, name))
      found = i;
  return found;
}

std::wstring drive_text(uint16_t drive) {
  return std::wstring{static_cast<wchar_t>(L'A' + drive - 1), L':'};
}

// One entry of a directory read, as FindFirstFileExW gives it.
struct RawEntry {
  std::wstring name;
  std::wstring short_name;
  DWORD attributes = 0;
  DWORD reparse_tag = 0;
  uint64_t size = 0;
  FILETIME written{};
};

RawEntry raw_entry(const WIN32_FIND_DATAW& data) {
  RawEntry entry;
  entry.name = data.cFileName;
  entry.short_name = data.cAlternateFileName;
  entry.attributes = data.dwFileAttributes;
  entry.reparse_tag = data.dwReserved0;
  entry.size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
  entry.written = data.ftLastWriteTime;
  return entry;
}

// A directory's entries in the system's order, with their short names and metadata in the
// same read.
struct DirectoryRead {
  std::vector<RawEntry> entries;
  DWORD failed = 0;   // why nothing could be read
  DWORD stopped = 0;  // why the read ended before the directory's end
};

DirectoryRead read_directory(const std::wstring& dir) {
  DirectoryRead read;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(extended_path(join(dir, L"*")).c_str(), FindExInfoStandard, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) read.failed = error;  // else: a root with no entries
    return read;
  }
  do {
    read.entries.push_back(raw_entry(data));
  } while (FindNextFileW(find, &data));
  DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) read.stopped = error;
  FindClose(find);
  return read;
}

// The entry a path names itself, without following it. The system takes the last name in any
// case, and as the volume's short name of an entry; a wildcard in it would match.
std::optional<RawEntry> entry_at(const std::wstring& path, DWORD* error) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(extended_path(path).c_str(), FindExInfoStandard, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return std::nullopt;
  }
  FindClose(find);
  return raw_entry(data);
}

bool is_link(const RawEntry& entry) {
  // Wine marks a link with no tag.
  return (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (entry.reparse_tag == IO_REPARSE_TAG_SYMLINK ||
          entry.reparse_tag == IO_REPARSE_TAG_MOUNT_POINT || entry.reparse_tag == 0);
}

struct Metadata {
  uint16_t attr = 0;
  uint64_t size = 0;
  PackedTime stamp = EARLIEST;
};

// Hidden and system from the entry's own bits; a link counts as what it points to (its
// directory bit, size and time), one that leads nowhere as a system entry.
Metadata metadata_of(const std::wstring& dir, const RawEntry& entry) {
  Metadata meta;
  if (entry.attributes & FILE_ATTRIBUTE_HIDDEN) meta.attr |= FILE_HIDDEN;
  if (entry.attributes & FILE_ATTRIBUTE_SYSTEM) meta.attr |= FILE_SYSTEM;
  DWORD attributes = entry.attributes;
  uint64_t size = entry.size;
  FILETIME written = entry.written;
  if (is_link(entry)) {
    HANDLE target = CreateFileW(extended_path(join(dir, entry.name)).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    DWORD error = target == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    bool found = target != INVALID_HANDLE_VALUE && GetFileInformationByHandle(target, &info);
    if (target != INVALID_HANDLE_VALUE) {
      if (!found) error = GetLastError();
      CloseHandle(target);
    }
    if (found) {
      attributes = info.dwFileAttributes;
      size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
      written = info.ftLastWriteTime;
    } else if (target_missing(error)) {
      meta.attr |= FILE_SYSTEM;
      meta.stamp = pack_file_time(entry.written);
      return meta;
    }
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    meta.attr |= FILE_DIRECTORY;
    size = 0;
  }
  meta.size = size;
  meta.stamp = pack_file_time(written);
  return meta;
}

class WindowsSearch : public DirectorySearch {
 public:
  WindowsSearch(uint16_t mask, uint16_t read_error) : mask_(mask), read_error_(read_error) {}

  void add(ShortName name, const Metadata& meta) {
    names_.push_back(name);
    meta_.push_back(meta);
  }

  std::optional<FoundEntry> next() override {
    while (next_ < names_.size()) {
      size_t i = next_++;
      const Metadata& meta = meta_[i];
      if (meta.attr & ~mask_ & SEARCHED_BITS) continue;
      return FoundEntry{names_[i].view(), meta.attr, meta.size, meta.stamp.date, meta.stamp.time};
    }
    return std::nullopt;
  }

  uint16_t read_error() const override { return read_error_; }

 private:
  uint16_t mask_;
  uint16_t read_error_;
  std::vector<ShortName> names_;
  std::vector<Metadata> meta_;
  size_t next_ = 0;
};

std::vector<VolumeEntry> volume_entries(const std::vector<RawEntry>& entries) {
  std::vector<VolumeEntry> volume;
  volume.reserve(entries.size());
  for (const RawEntry& entry : entries) volume.push_back(VolumeEntry{entry.name, entry.short_name});
  return volume;
}

bool is_dots(const std::wstring& name) { return name == L"." || name == L".."; }

// A directory read without "." and "..", with the short names its listing gives.
struct NamedRead {
  DirectoryRead read;
  std::vector<VolumeEntry> volume;
  std::vector<ShortName> names;
};

NamedRead read_named(const std::wstring& dir) {
  NamedRead named{read_directory(dir), {}, {}};
  std::erase_if(named.read.entries, [](const RawEntry& e) { return is_dots(e.name); });
  named.volume = volume_entries(named.read.entries);
  named.names = short_names_of(named.volume);
  return named;
}

// The entry of directory dir that a path component (host text) names, by entry_named. The
// system is asked for the component as typed first, so that a name that fits costs no read of
// dir; what the system finds for it otherwise (a name in another case, a short name of the
// volume's, which the listing may give another entry) is decided by the directory's names.
Answer<RawEntry> step_into(const std::wstring& dir, std::string_view component) {
  // Refused before the system sees it, which would take it as a pattern.
  if (has_wildcard(component)) return {{}, ERROR_PATH_NOT_FOUND};
  std::wstring wide = utf16_from_utf8(component);
  DWORD error = 0;
  std::optional<RawEntry> typed = entry_at(join(dir, wide), &error);
  if (typed && typed->name == wide) return {*typed, NO_ERROR};
  if (!typed && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
      error != ERROR_INVALID_NAME)
    return {{}, service_error(error)};
  NamedRead named = read_named(dir);
  if (named.read.failed) return {{}, service_error(named.read.failed)};
  std::optional<size_t> found = entry_named(named.volume, named.names, component);
  if (!found) return {{}, ERROR_PATH_NOT_FOUND};
  return {named.read.entries[*found], NO_ERROR};
}

// The entry a final component names by its long name, where it names one that way: the exact
// name first, then the first in byte order equal to it without regard to case.
std::optional<size_t> named_entry(const std::vector<RawEntry>& entries,
                                  std::string_view component) {
  if (!is_host_name_lookup(component)) return std::nullopt;
  std::wstring wide = utf16_from_utf8(component);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == wide) return i;
  return named_ignoring_case(entries, wide);
}

}  // namespace

uint16_t service_error(DWORD error) {
  switch (error) {
    case 0: return NO_ERROR;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_CANT_RESOLVE_FILENAME: return ERROR_PATH_NOT_FOUND;
    case ERROR_DIRECTORY: return ERROR_DIRECTORY;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_CANT_ACCESS_FILE: return ERROR_ACCESS_DENIED;
    case ERROR_INVALID_DRIVE: return ERROR_INVALID_DRIVE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    case ERROR_NOT_READY: return ERROR_NOT_READY;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_IO_DEVICE:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED: return ERROR_READ_FAULT;
    default: return ERROR_GEN_FAILURE;
  }
}

ZoneRules zone_rules(bool has_dynamic_call, DWORD dynamic_query, DWORD present_query) {
  if (has_dynamic_call && dynamic_query != TIME_ZONE_ID_INVALID) return ZoneRules::by_year;
  if (present_query != TIME_ZONE_ID_INVALID) return ZoneRules::present;
  return ZoneRules::offset_now;
}

PackedTime pack_file_time(FILETIME time) {
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return EARLIEST;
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
  static const Zone zone = [] {
    Zone z;
    DWORD dynamic = to_local_ex ? GetDynamicTimeZoneInformation(&z.dynamic) : TIME_ZONE_ID_INVALID;
    z.rules = zone_rules(to_local_ex != nullptr, dynamic, GetTimeZoneInformation(&z.present));
    return z;
  }();
  SYSTEMTIME utc, local;
  FILETIME local_time;
  switch (zone.rules) {
    case ZoneRules::by_year:
      if (!FileTimeToSystemTime(&time, &utc) || !to_local_ex(&zone.dynamic, &utc, &local))
        return EARLIEST;
      break;
    case ZoneRules::present:
      if (!FileTimeToSystemTime(&time, &utc) ||
          !SystemTimeToTzSpecificLocalTime(&zone.present, &utc, &local))
        return EARLIEST;
      break;
    case ZoneRules::offset_now:
      if (!FileTimeToLocalFileTime(&time, &local_time) ||
          !FileTimeToSystemTime(&local_time, &local))
        return EARLIEST;
      break;
  }
  if (local.wYear < 1980) return EARLIEST;
  if (local.wYear > 2107) return LATEST;
  return PackedTime{
      static_cast<FDATE>(((local.wYear - 1980) << 9) | (local.wMonth << 5) | local.wDay),
      static_cast<FTIME>((local.wHour << 11) | (local.wMinute << 5) | (local.wSecond / 2))};
}

std::vector<ShortName> short_names_of(const std::vector<VolumeEntry>& entries) {
  std::vector<ShortName> names(entries.size());
  std::vector<bool> named(entries.size());
  // A name is an entry's own only where no other entry holds it too: volumes that make their
  // short names by a hash (Wine's) give two entries the same one. Of those, an entry whose long
  // name is that short name keeps it, so that the name typed as it is finds the entry listed
  // under it; otherwise the entry first in byte order does.
  std::unordered_map<std::string, size_t> holder;
  auto is_own_name = [&](size_t i, const std::string& short_name) {
    return exact_cp437(utf8_from_utf16(entries[i].name)) == short_name;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    std::optional<std::string> own = as_short_name(entries[i].short_name);
    if (!own) own = as_short_name(entries[i].name);
    if (!own) continue;
    auto [at, first] = holder.try_emplace(*own, i);
    if (!first) {
      size_t& kept = at->second;
      bool mine = is_own_name(i, *own), theirs = is_own_name(kept, *own);
      if (mine != theirs ? mine : in_byte_order(entries[i].name, entries[kept].name)) {
        named[kept] = false;
        kept = i;
      } else {
        continue;
      }
    }
    names[i] = short_name(*own);
    named[i] = true;
  }
  std::vector<size_t> aliased;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!named[i]) aliased.push_back(i);
  if (aliased.empty()) return names;
  // The names entries hold go in as they are, so that no alias equals one of them.
  NameBlock block;
  size_t next_aliased = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    bool alias = next_aliased < aliased.size() && aliased[next_aliased] == i;
    if (alias) ++next_aliased;
    block.add(alias ? utf8_from_utf16(entries[i].name) : utf8_from_cp437(names[i].view()));
  }
  std::vector<ShortName> assigned = assign_short_names(block);
  for (size_t i : aliased) names[i] = assigned[i];
  return names;
}

std::optional<size_t> entry_named(const std::vector<VolumeEntry>& entries,
                                  const std::vector<ShortName>& short_names,
                                  std::string_view component) {
  std::wstring wide = utf16_from_utf8(component);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == wide) return i;
  std::string wanted = short_form(component);
  for (size_t i = 0; i < short_names.size(); ++i)
    if (short_names[i].view() == wanted) return i;
  return named_ignoring_case(entries, wide);
}

std::string short_name_alone(std::wstring_view name) {
  if (std::optional<std::string> own = as_short_name(name)) return *own;
  NameBlock alone;
  alone.add(utf8_from_utf16(name));
  return std::string(assign_short_names(alone)[0].view());
}

uint16_t drive_of(std::wstring_view path) {
  if (path.size() < 2 || path[1] != L':') return 0;
  wchar_t letter =
      path[0] >= L'a' && path[0] <= L'z' ? static_cast<wchar_t>(path[0] - 32) : path[0];
  return letter >= L'A' && letter <= L'Z' ? static_cast<uint16_t>(letter - L'A' + 1) : 0;
}

std::wstring extended_path(const std::wstring& absolute) {
  if (absolute.rfind(L"\\\\?\\", 0) == 0) return absolute;
  if (absolute.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

std::wstring space_query_path(const std::wstring& directory) {
  return join(extended_path(directory), L"");
}

bool target_missing(DWORD open_error) {
  switch (open_error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_CANT_RESOLVE_FILENAME: return true;  // a loop of links leads nowhere
    default: return false;
  }
}

uint32_t WindowsDrives::drive_map() { return GetLogicalDrives(); }

uint16_t WindowsDrives::current_drive() {
  if (selected_ != 0) return selected_;
  Answer<std::wstring> here = current_path(0);
  return here.error == NO_ERROR ? drive_of(here.value) : 0;
}

uint16_t WindowsDrives::select_drive(uint16_t drive) {
  if (drive < 1 || drive > 26 || !(drive_map() & (1u << (drive - 1)))) return ERROR_INVALID_DRIVE;
  selected_ = drive;
  return NO_ERROR;
}

Answer<std::wstring> WindowsDrives::current_path(uint16_t drive) {
  if (drive == 0) drive = selected_;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = drive == 0
                       ? GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data())
                       : GetFullPathNameW(drive_text(drive).c_str(),
                                          static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0) return {{}, service_error(GetLastError())};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() > 6 && path[5] == L':') path.erase(0, 4);
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return {path, NO_ERROR};
}

Answer<std::string> WindowsDrives::current_directory(uint16_t drive) {
  if (drive != 0 && (drive > 26 || !(drive_map() & (1u << (drive - 1)))))
    return {{}, ERROR_INVALID_DRIVE};
  Answer<std::wstring> here = current_path(drive);
  if (here.error != NO_ERROR) return {{}, here.error};
  const std::wstring& path = here.value;
  if (drive_of(path) == 0) return {{}, ERROR_PATH_NOT_FOUND};
  // Each component by the short name the listing of its parent gives it, found in that listing
  // as a path component is, so that the name resolved again reaches this directory.
  std::string text;
  std::wstring dir = path.substr(0, 3);
  for (size_t pos = 3; pos < path.size();) {
    size_t end = std::min(path.find(L'\\', pos), path.size());
    std::wstring component = path.substr(pos, end - pos);
    pos = end + 1;
    NamedRead named = read_named(dir);
    std::string name;
    if (named.read.failed == ERROR_ACCESS_DENIED) {
      name = short_name_alone(component);
      dir = join(dir, component);
    } else if (named.read.failed) {
      return {{}, service_error(named.read.failed)};
    } else {
      std::optional<size_t> found =
          entry_named(named.volume, named.names, utf8_from_utf16(component));
      if (!found) return {{}, ERROR_PATH_NOT_FOUND};
      name = named.names[*found].view();
      dir = join(dir, named.read.entries[*found].name);
    }
    if (!text.empty()) text += '\\';
    text += name;
  }
  return {text, NO_ERROR};
}

Answer<std::wstring> WindowsDrives::resolve(uint16_t drive, std::string_view path) {
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  std::wstring dir;
  if (absolute) {
    dir = drive_text(drive) + L"\\";
  } else {
    Answer<std::wstring> here = current_path(drive);
    if (here.error != NO_ERROR) return here;
    dir = here.value;
  }
  for (size_t pos = 0; pos < path.size();) {
    size_t end = std::min(path.find_first_of("\\/", pos), path.size());
    std::string_view component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!is_root(dir)) dir.erase(std::max<size_t>(dir.rfind(L'\\'), 3));
      continue;
    }
    Answer<RawEntry> entry = step_into(dir, component);
    if (entry.error != NO_ERROR) return {{}, entry.error};
    if (!(entry.value.attributes & FILE_ATTRIBUTE_DIRECTORY)) return {{}, ERROR_DIRECTORY};
    dir = join(dir, entry.value.name);
  }
  return {dir, NO_ERROR};
}

Answer<std::unique_ptr<DirectorySearch>> WindowsDrives::find(std::string_view spec, uint16_t attr) {
  searched_.reset();
  uint16_t drive = 0;
  if (spec.size() >= 2 && spec[1] == ':') {
    char letter = spec[0] >= 'a' && spec[0] <= 'z' ? static_cast<char>(spec[0] - 32) : spec[0];
    if (letter < 'A' || letter > 'Z' || !(drive_map() & (1u << (letter - 'A'))))
      return {nullptr, ERROR_INVALID_DRIVE};
    drive = static_cast<uint16_t>(letter - 'A' + 1);
    spec.remove_prefix(2);
  } else {
    drive = current_drive();
  }
  size_t cut = spec.find_last_of("\\/");
  std::string_view directory =
      cut == std::string_view::npos ? std::string_view{} : spec.substr(0, cut + 1);
  std::string_view pattern = cut == std::string_view::npos ? spec : spec.substr(cut + 1);

  Answer<std::wstring> dir = resolve(drive, directory);
  if (dir.error != NO_ERROR) return {nullptr, dir.error};
  DirectoryRead read = read_directory(dir.value);
  if (read.failed) return {nullptr, service_error(read.failed)};
  searched_ = dir.value;

  // "." and ".." come first in every directory but a root, whatever order the volume keeps.
  std::optional<RawEntry> dot, dot_dot;
  for (const RawEntry& entry : read.entries) {
    if (entry.name == L".") dot = entry;
    if (entry.name == L"..") dot_dot = entry;
  }
  std::erase_if(read.entries, [](const RawEntry& e) { return is_dots(e.name); });
  auto search = std::make_unique<WindowsSearch>(attr, service_error(read.stopped));
  ShortPattern compiled = compile_pattern(exact_cp437(pattern));
  if (!is_root(dir.value)) {
    DWORD error = 0;
    if (!dot) dot = entry_at(dir.value, &error);
    if (!dot_dot)
      dot_dot = entry_at(dir.value.substr(0, std::max<size_t>(dir.value.rfind(L'\\'), 3)), &error);
    for (auto [entry, name] : {std::pair{&dot, "."}, std::pair{&dot_dot, ".."}}) {
      if (!matches(compiled, name)) continue;
      RawEntry raw = entry->value_or(RawEntry{});
      raw.attributes |= FILE_ATTRIBUTE_DIRECTORY;
      raw.attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT);
      search->add(short_name(name), metadata_of(dir.value, raw));
    }
  }
  std::vector<ShortName> names = short_names_of(volume_entries(read.entries));
  if (std::optional<size_t> one = named_entry(read.entries, pattern)) {
    search->add(names[*one], metadata_of(dir.value, read.entries[*one]));
    return {std::move(search), NO_ERROR};
  }
  for (size_t i = 0; i < read.entries.size(); ++i)
    if (matches(compiled, names[i].view()))
      search->add(names[i], metadata_of(dir.value, read.entries[i]));
  return {std::move(search), NO_ERROR};
}

Answer<DriveSpace> WindowsDrives::space(uint16_t drive) {
  std::wstring dir;
  if (searched_ && (drive == 0 || drive == drive_of(*searched_))) {
    dir = *searched_;
  } else if (drive == 0) {
    Answer<std::wstring> here = current_path(0);
    if (here.error != NO_ERROR) return {{}, here.error};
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
    return {{}, service_error(GetLastError())};
  DriveSpace space;
  // The volume's root is part of the path, so a buffer of the path's length holds it.
  std::wstring root(query.size() + 1, L'\0');
  DWORD sectors = 0, bytes = 0, free_units = 0, units = 0;
  uint64_t unit = 4096;  // where the volume does not say
  if (GetVolumePathNameW(query.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    root.resize(wcslen(root.c_str()));
    if (GetDiskFreeSpaceW(root.c_str(), &sectors, &bytes, &free_units, &units) && sectors && bytes)
      unit = uint64_t{sectors} * bytes;
  }
  HANDLE handle = CreateFileW(query.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  if (handle != INVALID_HANDLE_VALUE) {
    if (GetFileInformationByHandle(handle, &info)) space.file_system_id = info.dwVolumeSerialNumber;
    CloseHandle(handle);
  }
  space.unit_bytes = unit;
  space.units = total.QuadPart / unit;
  space.units_available = available.QuadPart / unit;
  return {space, NO_ERROR};
}
