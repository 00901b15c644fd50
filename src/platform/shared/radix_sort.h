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
// where [first, last) needs no more sorting by bytes before end; byte is set to the byte that
// told them apart).
template <typename T>
bool bucket_bounds(const T* first, const T* last, int& byte, int end,
                   std::array<size_t, 257>& bounds) {
  const size_t n = static_cast<size_t>(last - first);
  while (byte < end) {
    std::array<size_t, 256> counts{};
    uint64_t high = 0, low = 0;  // the bits in which some record differs from the first
    for (const T* p = first; p != last; ++p) {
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
    return true;
  }
  return false;
}

// In place: each record swapped straight to where its bucket is still filling, which takes no
// memory of its own but is slower than moving the records through a buffer.
template <typename T>
void sort_in_place(T* first, T* last, int byte, int end) {
  if (last - first < 2) return;
  if (static_cast<size_t>(last - first) < SMALL) return insertion_sort(first, last);
  std::array<size_t, 257> bounds;
  if (!bucket_bounds(first, last, byte, end, bounds)) return;
  std::array<size_t, 256> next;  // the next place to fill in each bucket
  std::copy_n(bounds.begin(), 256, next.begin());
  for (int b = 0; b < 256; ++b) {
    while (next[b] < bounds[b + 1]) {
      T item = first[next[b]];
      for (uint8_t home = key_byte(item, byte); home != b; home = key_byte(item, byte))
        std::swap(item, first[next[home]++]);
      first[next[b]++] = item;
    }
  }
  if (byte + 1 == end) return;
  for (int b = 0; b < 256; ++b)
    sort_in_place(first + bounds[b], first + bounds[b + 1], byte + 1, end);
}

// Through a buffer: the records of a bucket move between the array and the buffer once a
// round, sorted into the one from the other, and are copied back only where a bucket ends up
// on the buffer's side.
template <typename T>
void sort_to(T* from, T* to, size_t n, int byte, int end);

// Sorts the n records at data, which agree before byte, by their bytes before end, the buffer
// (as large) used on the way.
template <typename T>
void sort_within(T* data, T* buffer, size_t n, int byte, int end) {
  if (n < SMALL) return insertion_sort(data, data + n);
  std::array<size_t, 257> bounds;
  if (!bucket_bounds(data, data + n, byte, end, bounds)) return;
  std::array<size_t, 256> next;
  std::copy_n(bounds.begin(), 256, next.begin());
  for (const T* p = data; p != data + n; ++p) buffer[next[key_byte(*p, byte)]++] = *p;
  for (int b = 0; b < 256; ++b)
    sort_to(buffer + bounds[b], data + bounds[b], bounds[b + 1] - bounds[b], byte + 1, end);
}

// The same, the records taken from from and their order put at to; from's records are left in
// any order.
template <typename T>
void sort_to(T* from, T* to, size_t n, int byte, int end) {
  std::array<size_t, 257> bounds;
  if (n < SMALL || !bucket_bounds(from, from + n, byte, end, bounds)) {
    std::copy_n(from, n, to);
    if (n < SMALL) insertion_sort(to, to + n);
    return;
  }
  std::array<size_t, 256> next;
  std::copy_n(bounds.begin(), 256, next.begin());
  for (const T* p = from; p != from + n; ++p) to[next[key_byte(*p, byte)]++] = *p;
  for (int b = 0; b < 256; ++b)
    sort_within(to + bounds[b], from + bounds[b], bounds[b + 1] - bounds[b], byte + 1, end);
}

}  // namespace radix_detail

// Sorts records by key, through a buffer as large as they are.
template <typename T>
void radix_sort(T* first, T* last) {
  std::vector<T> buffer(static_cast<size_t>(last - first));
  radix_detail::sort_within(first, buffer.data(), static_cast<size_t>(last - first), 0, 16);
}

// The same in place, taking no memory of its own, for a sort at the run's peak of memory, and
// by the key's first bytes bytes only: records alike in those are left in any order among
// themselves (those in runs shorter than a bucket worth a pass come in key order all the same).
template <typename T>
void radix_sort_in_place(T* first, T* last, int bytes = 16) {
  radix_detail::sort_in_place(first, last, 0, bytes);
}
