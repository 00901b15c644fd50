// Windows directories read with FindFirstFileExW: the metadata comes with the names, so there
// is no call per entry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host_tree.h"
#include "win32.h"

// One entry of a directory as FindFirstFileExW gives it.
struct RawEntry {
  std::wstring name;        // the long name
  std::wstring short_name;  // the volume's 8.3 name; empty where it keeps none
  DWORD attributes = 0;
  DWORD reparse_tag = 0;
  uint64_t size = 0;
  FILETIME written{};
};

// A directory's entries in the system's order, "." and ".." apart, with their short names and
// metadata in the same read.
struct DirectoryRead {
  std::vector<RawEntry> entries;  // "." and ".." left out
  std::optional<RawEntry> dot;    // as the read gave them, where it did
  std::optional<RawEntry> dot_dot;
  DWORD failed = 0;   // why nothing could be read
  DWORD stopped = 0;  // why the read ended before the directory's end
};
DirectoryRead read_directory(const std::wstring& dir);

// The entry a path names itself, without following it. The system takes the last name in any
// case, and as the volume's short name of an entry; a wildcard in it would match.
std::optional<RawEntry> entry_at(const std::wstring& path, DWORD* error);

// A directory's read as the search policy takes a host's: its entries' long names in host text
// (utf8_from_utf16) and the volume's short names, and each entry's facts from the read.
class WindowsListing : public DirectoryListing {
 public:
  WindowsListing(std::wstring dir, DirectoryRead read);
  std::vector<EntryFacts> read_facts(const std::vector<uint32_t>& chosen) override;
  // As the read gave them, else as the directory and its parent tell.
  EntryFacts dot_facts(bool dot_dot) override;
  const RawEntry& entry(size_t i) const { return read_.entries[i]; }

 private:
  std::wstring dir_;
  DirectoryRead read_;
};
