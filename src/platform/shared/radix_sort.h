// A sort that does not compare: records with a 128-bit key (high, then low, as unsigned
// numbers), no two keys equal, put in key order a byte at a time from the most significant.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace radix_detail {

// Below this many records a bucket is sorted by insertion, which beats a pass over 256 counts.
constexpr size_t SMALL = 48;

template <typename T>
uint8_t key_byte(const T& item, int byte) {
  uint64_t word = byte < 8 ? item.high : item.low;
  return static_cast<uint8_t>(word >> (56 - 8 * (byte % 8)));
}

template <typename T>
bool key_less(const T& a, const T& b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

template <typename T>
void insertion_sort(T* first, T* last) {
  for (T* i = first + 1; i < last; ++i) {
    T item = *i;
    T* j = i;
    for (; j > first && key_less(item, *(j - 1)); --j) *j = *(j - 1);
    *j = item;
  }
}

// The bucket bounds of [first, last) by the first byte, from byte on, where they differ (false
// where [first, last) needs no more sorting by bytes; byte is set to the byte that told them
// apart): the records are moved into those buckets through buffer, as large, or, without one, in
// place, each record swapped straight to where its bucket is still filling, which takes no
// memory of its own but is slower.
template <typename T>
bool split(T* first, T* last, T* buffer, int& byte, int end, std::array<size_t, 257>& bounds) {
  const size_t n = static_cast<size_t>(last - first);
  while (byte < end) {
    std::array<size_t, 256> counts{};
    uint64_t high = 0, low = 0;  // the bits in which some record differs from the first
    for (T* p = first; p != last; ++p) {
      ++counts[key_byte(*p, byte)];
      high |= p->high ^ first->high;
      low |= p->low ^ first->low;
    }
    if (counts[key_byte(*first, byte)] == n) {
      // One byte for all: the next that tells any apart is known already (names alike for
      // dozens of bytes would otherwise take a pass each).
      byte = high ? std::countl_zero(high) / 8 : low ? 8 + std::countl_zero(low) / 8 : 16;
      continue;
    }
    bounds[0] = 0;
    for (int b = 0; b < 256; ++b) bounds[b + 1] = bounds[b] + counts[b];
    std::array<size_t, 256> next;  // the next place to fill in each bucket
    std::copy_n(bounds.begin(), 256, next.begin());
    if (buffer) {
      for (T* p = first; p != last; ++p) buffer[next[key_byte(*p, byte)]++] = *p;
      std::copy_n(buffer, n, first);
      return true;
    }
    for (int b = 0; b < 256; ++b) {
      while (next[b] < bounds[b + 1]) {
        T item = first[next[b]];
        for (uint8_t home = key_byte(item, byte); home != b; home = key_byte(item, byte))
          std::swap(item, first[next[home]++]);
        first[next[b]++] = item;
      }
    }
    return true;
  }
  return false;
}

// Sorts [first, last), whose keys agree before byte, by its bytes before end.
template <typename T>
void sort_from(T* first, T* last, T* buffer, int byte, int end) {
  if (last - first < 2) return;
  if (static_cast<size_t>(last - first) < SMALL) return insertion_sort(first, last);
  std::array<size_t, 257> bounds;
  if (!split(first, last, buffer, byte, end, bounds) || byte + 1 == end) return;
  for (int b = 0; b < 256; ++b)
    sort_from(first + bounds[b], first + bounds[b + 1], buffer ? buffer + bounds[b] : nullptr,
              byte + 1, end);
}

}  // namespace radix_detail

// Sorts records by key, through a buffer as large as they are.
template <typename T>
void radix_sort(T* first, T* last) {
  std::vector<T> buffer(static_cast<size_t>(last - first));
  radix_detail::sort_from(first, last, buffer.data(), 0, 16);
}

// The same in place, taking no memory of its own, for a sort at the run's peak of memory, and
// by the key's first bytes bytes only: records alike in those are left in any order among
// themselves (those in runs shorter than a bucket worth a pass come in key order all the same).
template <typename T>
void radix_sort_in_place(T* first, T* last, int bytes = 16) {
  radix_detail::sort_from(first, last, static_cast<T*>(nullptr), 0, bytes);
}
