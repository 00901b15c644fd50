#include "byte_order.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "parallel.h"
#include "prefetch.h"
#include "radix_sort.h"

namespace short_names_detail {

namespace {

// Below this many names one thread sorts them.
constexpr size_t PARALLEL_THRESHOLD = 4096;

// Sorting names into byte order (equal names by position). A name's first 12 bytes from an
// offset (zero past its end, and no name holds a zero byte, so a shorter name that is a prefix
// ranks first) and its position make a 128-bit number that orders as the name does as far as
// those bytes tell: the numbers are sorted a byte at a time without comparing, then each run
// that ties on its bytes by the next 12, and so on, so the sort reads each name once for each
// 12 bytes it shares with another.
struct NameKey {
  uint64_t high;  // bytes 0-7
  uint64_t low;   // bytes 8-11, then the position
  uint32_t index() const { return static_cast<uint32_t>(low); }
  bool same_bytes(const NameKey& other) const {
    return high == other.high && (low >> 32) == (other.low >> 32);
  }
};

constexpr size_t KEY_BYTES = 12;

NameKey name_key(std::string_view name, size_t offset, uint32_t index) {
  uint8_t bytes[KEY_BYTES] = {};
  if (offset < name.size())
    std::memcpy(bytes, name.data() + offset, std::min(KEY_BYTES, name.size() - offset));
  uint64_t high = 0, low = 0;
  for (size_t b = 0; b < 8; ++b) high = high << 8 | bytes[b];
  for (size_t b = 8; b < KEY_BYTES; ++b) low = low << 8 | bytes[b];
  return NameKey{high, low << 32 | index};
}

// How far ahead, in a run of keys made again, the names to come are asked for from memory: in
// sorted order they lie scattered over far more than the caches hold.
constexpr size_t PREFETCH_AHEAD = 8;

// In place: the naming is the run's peak of memory. The positions are not sorted by bytes:
// a run that ties on its bytes is either sorted further by the next ones or, where its names
// end within them (their last key byte is the zero past their end), a run of equal names,
// ordered by position. So the sort reads no name but to make its keys.
void sort_keys(const NameBlock& names, NameKey* first, NameKey* last, size_t offset) {
  radix_sort_in_place(first, last, static_cast<int>(KEY_BYTES));
  for (NameKey* run = first; run != last;) {
    NameKey* end = run + 1;
    while (end != last && end->same_bytes(*run)) ++end;
    if (end - run > 1 && (run->low >> 32 & 0xFF) != 0) {
      for (NameKey* k = run; k != end; ++k) {
        if (end - k > static_cast<ptrdiff_t>(PREFETCH_AHEAD))
          prefetch(names.c_str((k + PREFETCH_AHEAD)->index()));
        *k = name_key(names[k->index()], offset + KEY_BYTES, k->index());
      }
      sort_keys(names, run, end, offset + KEY_BYTES);
    } else if (end - run > 1) {
      std::sort(run, end, [](const NameKey& a, const NameKey& b) { return a.low < b.low; });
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

// How many bytes the names at first[0..count) all begin with: names alike for dozens of bytes
// (a cache's common prefix) are then told apart from where they differ, each read once in the
// order the names lie in rather than once for every 12 bytes alike, in sorted order.
size_t common_prefix(const NameBlock& names, const uint32_t* first, size_t count) {
  if (count == 0) return 0;
  std::string_view prefix = names[first[0]];
  for (size_t k = 1; k < count && !prefix.empty(); ++k) {
    std::string_view name = names[first[k]];
    size_t same = 0;
    const size_t most = std::min(prefix.size(), name.size());
    while (same < most && prefix[same] == name[same]) ++same;
    prefix = prefix.substr(0, same);
  }
  return prefix.size();
}

}  // namespace

// A large list is sorted in parts on several threads, each part by its words, and the parts
// merged.
std::vector<uint32_t> byte_order(const NameBlock& names) {
  std::vector<uint32_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  return byte_order(names, std::move(order));
}

std::vector<uint32_t> byte_order(const NameBlock& names, std::vector<uint32_t>&& positions) {
  std::vector<uint32_t> order = std::move(positions);
  parallel_sort(order, PARALLEL_THRESHOLD, ByteOrder{names}, [&](uint32_t* first, uint32_t* last) {
    std::vector<NameKey> keys(static_cast<size_t>(last - first));
    const size_t offset = common_prefix(names, first, keys.size());
    for (size_t k = 0; k < keys.size(); ++k) keys[k] = name_key(names[first[k]], offset, first[k]);
    sort_keys(names, keys.data(), keys.data() + keys.size(), offset);
    for (size_t k = 0; k < keys.size(); ++k) first[k] = keys[k].index();
  });
  return order;
}

}  // namespace short_names_detail
