#include "listing_order.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "directory_scan.h"
#include "services.h"

std::vector<uint32_t> order_table;

namespace {

// Texts compare byte by byte as unsigned values, a prefix first.
int compare_texts(const char* a, const char* b) {
  return std::string_view(a).compare(std::string_view(b));
}

// The extension key: the name text from its tenth character on.
const char* extension_key(const DirEntry& entry) { return entry.name_text.data() + 9; }

}  // namespace

void sort_listing() {
  if (entry_count == 0) return;
  VioWrtTTY("Corvane Program 1.0\n\rSorting...");
  order_listing();
}

void order_listing() {
  // One stable sort on (kind, extension key, name text) gives what a stable sort by name, then
  // by extension, then by kind would: equal keys keep the scan's order.
  std::stable_sort(order_table.begin(), order_table.begin() + entry_count,
                   [](uint32_t a, uint32_t b) {
                     const DirEntry& x = entry_table[a];
                     const DirEntry& y = entry_table[b];
                     if (x.category != y.category) return x.category < y.category;
                     int by_extension = compare_texts(extension_key(x), extension_key(y));
                     if (by_extension != 0) return by_extension < 0;
                     return compare_texts(x.name_text.data(), y.name_text.data()) < 0;
                   });
}
