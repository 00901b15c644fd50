#include "directory_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "entry_text.h"
#include "parallel.h"
#include "search_spec.h"
#include "services.h"

std::deque<DirEntry> entry_table;
uint32_t entry_count = 0;

namespace {

constexpr uint16_t SEARCH_ATTRIBUTES = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
constexpr std::string_view DIR_TEXT = " <DIR>";

template <size_t N>
void put_text(std::array<char, N>& field, std::string_view text) {
  size_t length = std::min(text.size(), N - 1);
  std::memcpy(field.data(), text.data(), length);
  field[length] = '\0';
}

// "%-8s%-3s" of name and extension.
void put_name_text(DirEntry& entry, std::string_view name, std::string_view extension) {
  char* p = entry.name_text.data();
  std::memset(p, ' ', 11);
  std::memcpy(p, name.data(), std::min<size_t>(name.size(), 8));
  size_t end = std::max<size_t>(8, name.size());
  std::memcpy(p + end, extension.data(), extension.size());
  end += std::max<size_t>(3, extension.size());
  p[std::max<size_t>(end, 11)] = '\0';
}

// Entries asked for in one call: as many records as the largest buffer a search takes holds.
constexpr uint16_t FIND_COUNT = 0xFFFF / sizeof(FILEFINDBUF);
// Entries found before they are formatted together, on the threads the budget allows: the
// entries of many calls.
constexpr size_t FOUND_BLOCK = 48 * size_t{FIND_COUNT};
constexpr size_t PARALLEL_THRESHOLD = 4096;

void format_entry(const FILEFINDBUF& found, DirEntry& entry) {
  PathParts parts = split_path(std::string_view(found.achName, found.cchName));
  if (parts.extension == ".") {
    parts.name += '.';
    parts.extension.clear();
  }
  put_name_text(entry, parts.name, parts.extension);

  uint64_t size = found.cbFile;
  switch (found.attrFile & SEARCH_ATTRIBUTES) {
    case FILE_HIDDEN:
    case FILE_SYSTEM:
    case FILE_HIDDEN | FILE_SYSTEM:
      entry.category = CAT_HIDDEN_SYSTEM;
      entry.name_attr = 0x0E;
      entry.size_attr = 0x02;
      break;
    case FILE_DIRECTORY:
    case FILE_DIRECTORY | FILE_HIDDEN:
      entry.category = CAT_DIRECTORY;
      entry.name_attr = 0x0F;
      entry.size_attr = 0x0F;
      break;
    default:
      entry.category = CAT_FILE;
      entry.name_attr = 0x0B;
      entry.size_attr = 0x02;
      break;
  }
  if (entry.category == CAT_DIRECTORY)
    put_text(entry.size_text, DIR_TEXT);
  else
    put_text(entry.size_text, format_size(size));

  char* stamp = entry.stamp_text.data();
  std::string_view date = format_file_date(found.fdateLastWrite);
  std::memcpy(stamp, date.data(), date.size());
  stamp[date.size()] = ' ';
  std::string_view time = format_file_time(found.ftimeLastWrite);
  std::memcpy(stamp + date.size() + 1, time.data(), time.size());
  stamp[date.size() + 1 + time.size()] = '\0';
}

// Adds the first count entries found to the table, formatted, and their sizes to the bytes used.
void add_entries(const std::vector<FILEFINDBUF>& found, size_t count, uint64_t* bytes_used) {
  size_t first = entry_table.size();
  entry_table.resize(first + count);
  parallel_for(count, PARALLEL_THRESHOLD, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) format_entry(found[i], entry_table[first + i]);
  });
  for (size_t i = 0; i < count; ++i) {
    // A directory, as its formatting found it, counts with no size.
    uint64_t size = entry_table[first + i].category == CAT_DIRECTORY ? 0 : found[i].cbFile;
    // Past 2^64 bytes the total stays at its largest value rather than wrap round to a small one.
    *bytes_used = size > UINT64_MAX - *bytes_used ? UINT64_MAX : *bytes_used + size;
  }
  entry_count = static_cast<uint32_t>(entry_table.size());
}

}  // namespace

ScanResult scan_directory(const SearchRequest& request) {
  entry_table.clear();
  entry_count = 0;
  ScanResult result;
  HDIR handle = HDIR_CREATE;
  constexpr uint16_t BUFFER_LENGTH = FIND_COUNT * sizeof(FILEFINDBUF);
  // The entries come a buffer of them at a time, straight into the block they are formatted
  // from.
  std::vector<FILEFINDBUF> block(FIND_COUNT);
  uint16_t count = FIND_COUNT;
  uint16_t first = DosFindFirst(request, &handle, SEARCH_ATTRIBUTES, block.data(), BUFFER_LENGTH,
                                &count, &result.failure);
  // Nothing matching is an answer; anything else that stops the search is a failure.
  if (first == ERROR_NO_MORE_FILES) result.failure = Failure{};
  if (first == NO_ERROR && count != 0) {
    size_t filled = count;
    block.resize(FOUND_BLOCK);
    for (;;) {
      if (filled + FIND_COUNT > block.size()) {
        add_entries(block, filled, &result.bytes_used);
        filled = 0;
      }
      count = FIND_COUNT;
      if (DosFindNext(handle, block.data() + filled, BUFFER_LENGTH, &count) != NO_ERROR ||
          count == 0)
        break;
      filled += count;
    }
    add_entries(block, filled, &result.bytes_used);
    DosFindClose(handle, &result.failure);
  }
  return result;
}
