#include "dir_read.h"

#include "command_line.h"
#include "long_paths.h"

namespace {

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

// Why a first search found nothing. Some file systems answer "no more files" where others
// answer "file not found": both found nothing.
DWORD first_search_error() {
  DWORD error = GetLastError();
  return error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error;
}

}  // namespace

DirectoryRead read_directory(const std::wstring& dir) {
  DirectoryRead read;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(extended_path(join(dir, L"*")).c_str(), FindExInfoStandard, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = first_search_error();
    if (error != ERROR_FILE_NOT_FOUND) read.failed = error;  // else: a root with no entries
    return read;
  }
  do {
    RawEntry entry = raw_entry(data);
    if (entry.name == L".")
      read.dot = std::move(entry);
    else if (entry.name == L"..")
      read.dot_dot = std::move(entry);
    else
      read.entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) read.stopped = error;
  FindClose(find);
  return read;
}

std::optional<RawEntry> entry_at(const std::wstring& path, DWORD* error) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(extended_path(path).c_str(), FindExInfoStandard, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    *error = first_search_error();
    return std::nullopt;
  }
  FindClose(find);
  return raw_entry(data);
}

DirectoryNames names_of(const std::vector<RawEntry>& entries) {
  DirectoryNames names;
  bool any_volume_name = false;
  names.volume_names.reserve(entries.size());
  for (const RawEntry& entry : entries) {
    names.names.add(utf8_from_utf16(entry.name));
    names.volume_names.push_back(utf8_from_utf16(entry.short_name));
    any_volume_name = any_volume_name || !entry.short_name.empty();
  }
  if (!any_volume_name) names.volume_names.clear();
  return names;
}
