#include "directory_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "entry_text.h"
#include "parallel.h"
#include "services.h"

EntryTable entry_table;
uint32_t entry_count = 0;

void EntryTable::clear() {
  blocks_.clear();
  size_ = 0;
}

void EntryTable::grow(size_t count) {
  size_ += count;
  while (blocks_.size() * BLOCK < size_)
    blocks_.push_back(std::make_unique_for_overwrite<DirEntry[]>(BLOCK));
}

void EntryTable::push_back(const DirEntry& entry) {
  grow(1);
  (*this)[size_ - 1] = entry;
}

void EntryTable::assign(size_t count, const DirEntry& entry) {
  clear();
  for (size_t i = 0; i < count; ++i) push_back(entry);
}

namespace {

constexpr uint16_t SEARCH_ATTRIBUTES = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
constexpr std::string_view DIR_TEXT = " <DIR>";

template <size_t N>
void put_text(std::array<char, N>& field, std::string_view text) {
  // Longer text is cut to N - 1 characters to leave room for the NUL: a field of 10 keeps the
  // first 9.
  size_t length = std::min(text.size(), N - 1);
  std::memcpy(field.data(), text.data(), length);
  field[length] = '\0';
}

// "%-8s%-3s" of name and extension.
void put_name_text(DirEntry& entry, std::string_view name, std::string_view extension) {
  char* p = entry.name_text.data();
  // Blanks first, so that short parts come out padded: AB with extension .C gives AB, six blanks,
  // .C and one blank.
  std::memset(p, ' ', 11);
  std::memcpy(p, name.data(), std::min<size_t>(name.size(), 8));
  size_t end = std::max<size_t>(8, name.size());
  std::memcpy(p + end, extension.data(), extension.size());
  end += std::max<size_t>(3, extension.size());
  p[std::max<size_t>(end, 11)] = '\0';
}

// Entries asked for in one call, a buffer of them; the first calls ask for fewer, from
// FIRST_FIND up, so that a small directory's entries take only the memory they need.
constexpr uint16_t FIND_COUNT = 1024;
constexpr uint16_t FIRST_FIND = 64;
// Entries found before they are formatted together, the entries of several calls: on the threads
// the budget allows, while the next ones are found.
constexpr size_t FOUND_BLOCK = 16 * size_t{FIND_COUNT};
// Entries a task formats; below this many in a block one thread formats them all.
constexpr size_t TASK = 512;
constexpr size_t PARALLEL_THRESHOLD = 4096;

void format_entry(const FILEFINDBUF& found, DirEntry& entry) {
  // A short name holds no drive or directory: its name runs to its last dot, its extension on
  // from there, and "." and ".." are names.
  std::string_view text(found.achName, found.cchName);
  size_t dot = text.rfind('.');
  // An empty extension still points into the text: an empty copy from no place is undefined.
  std::string_view name = text.substr(0, dot), extension = text.substr(text.size());
  if (dot != std::string_view::npos && dot + 1 < text.size())
    extension = text.substr(dot);
  else
    name = text;
  put_name_text(entry, name, extension);

  uint64_t size = found.cbFile;
  // An entry with the directory bit is a directory whatever else it carries: the system's own
  // hidden and system directories (the recycle bin, the junctions of a user's profile) too.
  if (found.attrFile & FILE_DIRECTORY) {
    entry.category = CAT_DIRECTORY;
    entry.name_attr = 0x0F;
    entry.size_attr = 0x0F;
  } else if (found.attrFile & (FILE_HIDDEN | FILE_SYSTEM)) {
    entry.category = CAT_HIDDEN_SYSTEM;
    entry.name_attr = 0x0E;
    entry.size_attr = 0x02;
  } else {
    entry.category = CAT_FILE;
    entry.name_attr = 0x0B;
    entry.size_attr = 0x02;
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

uint64_t saturating_sum(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// Formats entries into the table and sums their sizes into the bytes used: past 2^64 bytes the
// total stays at its largest value rather than wrap round to a small one.
uint64_t format_entries(const FILEFINDBUF* found, size_t count, size_t first) {
  uint64_t used = 0;
  for (size_t i = 0; i < count; ++i) {
    DirEntry& entry = entry_table[first + i];
    format_entry(found[i], entry);
    // A directory, as its formatting found it, counts with no size.
    used = saturating_sum(used, entry.category == CAT_DIRECTORY ? 0 : found[i].cbFile);
  }
  return used;
}

// The blocks of entries found, each formatted into the table on helper threads while the search
// fills the other.
class BlockFormatter {
 public:
  explicit BlockFormatter(uint64_t& bytes_used) : bytes_used_(bytes_used) {}

  // The block to fill next, with room for asked entries after the first filled of them. Its
  // memory is asked for when first needed (not before the search has read its directory, which
  // takes the most memory) and touched only as far as entries come, so a small directory costs
  // only the pages its entries take.
  std::vector<FILEFINDBUF>& filling(size_t filled, size_t asked) {
    std::vector<FILEFINDBUF>& block = blocks_[filling_];
    block.reserve(FOUND_BLOCK);
    if (block.size() < filled + asked) block.resize(filled + asked);
    return block;
  }

  // Begins formatting the first count entries of the block filled, and fills the other next.
  void hand_over(size_t count) {
    finish();
    const FILEFINDBUF* found = blocks_[filling_].data();
    filling_ ^= 1;
    const size_t first = entry_table.size();
    entry_table.grow(count);
    entry_count = static_cast<uint32_t>(entry_table.size());
    if (count < PARALLEL_THRESHOLD || worker_count() == 1) {
      bytes_used_ = saturating_sum(bytes_used_, format_entries(found, count, first));
      return;
    }
    sums_.assign((count + TASK - 1) / TASK, 0);
    formatting_.emplace(sums_.size(), [this, found, count, first](size_t t) {
      size_t from = t * TASK;
      sums_[t] = format_entries(found + from, std::min(TASK, count - from), first + from);
    });
  }

  // Waits for the block under way.
  void finish() {
    if (!formatting_) return;
    formatting_->finish();
    formatting_.reset();
    for (uint64_t sum : sums_) bytes_used_ = saturating_sum(bytes_used_, sum);
  }

 private:
  uint64_t& bytes_used_;
  std::array<std::vector<FILEFINDBUF>, 2> blocks_;
  unsigned filling_ = 0;
  std::vector<uint64_t> sums_;  // by task, of the block under way
  // Last: ended, on every way out, before what its tasks use.
  std::optional<TasksUnderWay<std::function<void(size_t)>>> formatting_;
};

}  // namespace

ScanResult scan_directory(const SearchRequest& request) {
  entry_table.clear();
  entry_count = 0;
  ScanResult result;
  HDIR handle = HDIR_CREATE;
  // The entries come a buffer of them at a time, straight into the block they are formatted
  // from.
  std::vector<FILEFINDBUF> found(FIRST_FIND);
  uint16_t count = FIRST_FIND;
  uint16_t first = DosFindFirst(request, &handle, SEARCH_ATTRIBUTES, found.data(),
                                static_cast<uint16_t>(FIRST_FIND * sizeof(FILEFINDBUF)), &count,
                                &result.failure, &result.named_entry);
  // Nothing matching is an answer; anything else that stops the search is a failure.
  if (first == ERROR_NO_MORE_FILES) result.failure = Failure{};
  if (first == NO_ERROR && count != 0) {
    BlockFormatter blocks(result.bytes_used);
    std::copy_n(found.begin(), count, blocks.filling(0, count).begin());
    found = std::vector<FILEFINDBUF>();
    size_t filled = count, found_so_far = count;
    for (;;) {
      if (filled + FIND_COUNT > FOUND_BLOCK) {
        blocks.hand_over(filled);
        filled = 0;
      }
      // As many as were found so far (so the total doubles), up to a full buffer.
      const uint16_t asked =
          static_cast<uint16_t>(std::clamp<size_t>(found_so_far, FIRST_FIND, FIND_COUNT));
      count = asked;
      if (DosFindNext(handle, blocks.filling(filled, asked).data() + filled,
                      static_cast<uint16_t>(asked * sizeof(FILEFINDBUF)), &count) != NO_ERROR ||
          count == 0)
        break;
      filled += count;
      found_so_far += count;
    }
    blocks.hand_over(filled);
    blocks.finish();
    DosFindClose(handle);
  }
  return result;
}
