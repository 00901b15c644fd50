#include "listing_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "directory_scan.h"
#include "entry_text.h"
#include "parallel.h"
#include "radix_sort.h"
#include "services.h"

std::vector<uint32_t> order_table;

namespace {

constexpr std::string_view TITLE = "Corvane Program 1.0";

// How wide the line of show_reading's count has been; 0 where it has not been shown.
size_t reading_width = 0;

// An entry's place in the listing order as two numbers compared in turn: its kind, its
// extension key (the name text from its tenth character, 2 or 3 characters, padded with a zero
// byte so that the shorter ranks first where it is a prefix, as the byte-by-byte comparison has
// it), the 8 characters of its name before the extension, and its place in the scan. Of the
// name text nothing else is needed: its ninth character is a blank where the extension key is
// two blanks and a dot otherwise, and its last ones are the extension key again. So 16 bytes
// hold a key, and the keys of a million entries take 16 MB.
struct SortKey {
  uint64_t high;  // kind, extension key, the name's first 4 characters
  uint64_t low;   // the name's next 4 characters, the entry's index

  friend bool operator<(const SortKey& a, const SortKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

// Below this many entries one thread sorts them all.
constexpr size_t PARALLEL_THRESHOLD = 16384;

SortKey key_of(const DirEntry& entry, uint32_t index) {
  std::array<uint8_t, 12> bytes{};
  bytes[0] = entry.category;
  const char* name = entry.name_text.data();
  size_t length = std::strlen(name);
  for (size_t i = 9; i < length && i < 12; ++i) bytes[1 + i - 9] = static_cast<uint8_t>(name[i]);
  for (size_t i = 0; i < length && i < 8; ++i) bytes[4 + i] = static_cast<uint8_t>(name[i]);
  SortKey key{0, 0};
  for (size_t i = 0; i < 8; ++i) key.high = key.high << 8 | bytes[i];
  for (size_t i = 8; i < 12; ++i) key.low = key.low << 8 | bytes[i];
  key.low = key.low << 32 | index;
  return key;
}

}  // namespace

void sort_listing() {
  size_t shown = std::exchange(reading_width, 0);
  if (entry_count == 0) return;
  if (shown == 0) {
    VioWrtTTY(TITLE);
    VioWrtTTY("\n\r");
  } else {
    VioWrtTTY("\r" + std::string(shown, ' ') + "\r");
  }
  VioWrtTTY("Sorting...");
  sort_order_table();
}

void show_reading(uint64_t entries) {
  std::string_view grouped = format_grouped(entries);
  std::string line = "Reading... ";
  line += grouped.substr(std::min(grouped.find_first_not_of(' '), grouped.size()));
  if (reading_width == 0) {
    VioWrtTTY(TITLE);
    VioWrtTTY("\n\r");
  } else {
    VioWrtTTY("\r");
  }
  VioWrtTTY(line);
  reading_width = std::max(reading_width, line.size());
}

void sort_order_table() {
  // One sort on (kind, extension key, name text, scan order) gives what a stable sort by name,
  // then by extension, then by kind would. The keys are numbers, so each part is sorted a byte at
  // a time without comparing; the merges of the parts compare.
  std::vector<SortKey> keys(entry_count);
  parallel_for(entry_count, PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
    for (size_t i = first; i < last; ++i)
      keys[i] = key_of(entry_table[order_table[i]], order_table[i]);
  });
  parallel_sort(keys, PARALLEL_THRESHOLD, std::less<SortKey>(),
                [](SortKey* first, SortKey* last) { radix_sort(first, last); });
  for (uint32_t i = 0; i < entry_count; ++i) order_table[i] = static_cast<uint32_t>(keys[i].low);
}
