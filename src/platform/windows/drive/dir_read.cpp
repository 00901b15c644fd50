#include "dir_read.h"

#include "host_error.h"
#include "host_text.h"
#include "long_paths.h"
#include "metadata.h"
#include "search_progress.h"

namespace {

RawEntry raw_entry(const WIN32_FIND_DATAW& data) {
  RawEntry entry;
  entry.name = data.cFileName;
  entry.short_name = data.cAlternateFileName;
  entry.attributes = data.dwFileAttributes;
  entry.reparse_tag = data.dwReserved0;
  // The system splits the size into two 32-bit halves: high 1 and low 0 give 4294967296 bytes.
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
    count_entries_read(1);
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

WindowsListing::WindowsListing(std::wstring dir, DirectoryRead read)
    : dir_(std::move(dir)), read_(std::move(read)) {
  if (read_.failed) failure = failure_of(read_.failed, "FindFirstFileExW");
  if (read_.stopped) failure = failure_of(read_.stopped, "FindNextFileW");
  bool any_volume_name = false;
  volume_names.reserve(read_.entries.size());
  for (const RawEntry& entry : read_.entries) {
    names.add(utf8_from_utf16(entry.name));
    volume_names.push_back(utf8_from_utf16(entry.short_name));
    any_volume_name = any_volume_name || !entry.short_name.empty();
  }
  if (!any_volume_name) volume_names.clear();
}

std::vector<EntryFacts> WindowsListing::read_facts(const std::vector<uint32_t>& chosen) {
  std::vector<EntryFacts> facts;
  facts.reserve(chosen.size());
  for (uint32_t index : chosen) facts.push_back(facts_of(dir_, read_.entries[index]));
  return facts;
}

EntryFacts WindowsListing::dot_facts(bool dot_dot) {
  std::optional<RawEntry>& dots = dot_dot ? read_.dot_dot : read_.dot;
  DWORD ignored = 0;
  if (!dots) dots = entry_at(dot_dot ? parent_of(dir_) : dir_, &ignored);
  RawEntry raw = dots.value_or(RawEntry{});
  raw.attributes |= FILE_ATTRIBUTE_DIRECTORY;
  raw.attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT);
  return facts_of(dir_, raw);
}
