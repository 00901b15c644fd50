#include "byte_order.h"

#include <algorithm>
#include <string_view>

#include "parallel.h"

namespace short_names_detail {

namespace {

// Below this many names one thread sorts them.
constexpr size_t PARALLEL_THRESHOLD = 4096;

// Sorting names into byte order (equal names by position). Names are compared eight bytes
// at a time as numbers that order the same way (zero past a name's end, and no name holds a zero
// byte): a sort on the first eight, then on the next eight within each run that ties, and so on,
// so comparisons stay in one compact array even where many names share a long prefix.
struct OrderKey {
  uint64_t word;
  uint32_t index;
};

uint64_t word_at(std::string_view name, size_t offset) {
  uint64_t word = 0;
  for (size_t b = 0; b < 8; ++b)
    word = word << 8 | (offset + b < name.size() ? static_cast<uint8_t>(name[offset + b]) : 0);
  return word;
}

void sort_by_words(const NameBlock& names, OrderKey* first, OrderKey* last, size_t offset) {
  std::sort(first, last, [](const OrderKey& a, const OrderKey& b) {
    return a.word < b.word || (a.word == b.word && a.index < b.index);
  });
  for (OrderKey* run = first; run != last;) {
    OrderKey* end = run + 1;
    bool longer = names[run->index].size() > offset + 8;
    while (end != last && end->word == run->word) {
      longer |= names[end->index].size() > offset + 8;
      ++end;
    }
    if (end - run > 1 && longer) {
      for (OrderKey* k = run; k != end; ++k) k->word = word_at(names[k->index], offset + 8);
      sort_by_words(names, run, end, offset + 8);
    }
    run = end;
  }
}

// Whether name a comes before name b: byte order, equal names by position.
struct ByteOrder {
  const NameBlock& names;
  bool operator()(uint32_t a, uint32_t b) const {
    int c = names[a].compare(names[b]);
    return c < 0 || (c == 0 && a < b);
  }
};

}  // namespace

// A large list is sorted in parts on several threads, each part by its words, and the parts
// merged.
std::vector<uint32_t> byte_order(const NameBlock& names) {
  std::vector<uint32_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  parallel_sort(order, PARALLEL_THRESHOLD, ByteOrder{names}, [&](uint32_t* first, uint32_t* last) {
    std::vector<OrderKey> keys(static_cast<size_t>(last - first));
    for (size_t k = 0; k < keys.size(); ++k)
      keys[k] = OrderKey{word_at(names[first[k]], 0), first[k]};
    sort_by_words(names, keys.data(), keys.data() + keys.size(), 0);
    for (size_t k = 0; k < keys.size(); ++k) first[k] = keys[k].index;
  });
  return order;
}

}  // namespace short_names_detail
