// Work on independent items shared among a few threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// How many threads shared work runs on: the cores, at most eight (past that the file system,
// not the processor, sets the pace).
inline unsigned worker_count() {
  constexpr unsigned MAX_THREADS = 8;
  return std::min<unsigned>(MAX_THREADS, std::max(1u, std::thread::hardware_concurrency()));
}

// Calls task(t) for every t in [0, tasks), each task on a thread of its own (one task on the
// calling thread). The tasks must touch only what belongs to each.
template <typename Task>
void parallel_tasks(size_t tasks, Task task) {
  if (tasks == 1) {
    task(size_t{0});
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(tasks);
  for (size_t t = 0; t < tasks; ++t) pool.emplace_back([&task, t] { task(t); });
  for (std::thread& thread : pool) thread.join();
}

// Calls work(first, last) over [0, count) in batches; with fewer than threshold items, or one
// core, all on the calling thread. The work must touch only what belongs to its own items, so
// the result does not depend on how the batches were shared out.
template <typename Work>
void parallel_for(size_t count, size_t threshold, Work work) {
  constexpr size_t BATCH = 512;
  unsigned threads = worker_count();
  if (count < threshold || threads == 1) {
    work(size_t{0}, count);
    return;
  }
  std::atomic<size_t> claimed{0};
  parallel_tasks(threads, [&](size_t) {
    for (size_t first; (first = claimed.fetch_add(BATCH)) < count;)
      work(first, std::min(count, first + BATCH));
  });
}

namespace parallel_detail {

// How many of the first k items of the merge of sorted a and b come from a.
template <typename T, typename Less>
size_t co_rank(size_t k, const T* a, size_t na, const T* b, size_t nb, const Less& less) {
  size_t lo = k > nb ? k - nb : 0;
  size_t hi = std::min(k, na);
  while (lo < hi) {
    size_t i = lo + (hi - lo) / 2;
    if (less(b[k - i - 1], a[i]))
      hi = i;
    else
      lo = i + 1;
  }
  return lo;
}

}  // namespace parallel_detail

// Sorts items by less, a strict order under which no two items are equivalent (so the result
// is the one order there is, however the work was shared). The items are cut into parts (one
// or more) that sort_part(first, last) sorts on threads of their own (it must sort as less
// does), then merged pair by pair, each merge shared out by cutting its output into equal
// pieces.
template <typename T, typename Less, typename SortPart>
void sort_in_parts(std::vector<T>& items, size_t parts, const Less& less,
                   const SortPart& sort_part) {
  const size_t n = items.size();
  std::vector<size_t> bounds(parts + 1);
  for (size_t p = 0; p <= parts; ++p) bounds[p] = n * p / parts;
  parallel_tasks(
      parts, [&](size_t p) { sort_part(items.data() + bounds[p], items.data() + bounds[p + 1]); });
  std::vector<T> merged(parts > 1 ? n : 0);
  while (bounds.size() > 2) {
    const size_t runs = bounds.size() - 1;
    const size_t pairs = runs / 2;
    const size_t pieces = (parts + pairs - 1) / pairs;
    parallel_tasks(pairs * pieces, [&](size_t t) {
      size_t first = bounds[2 * (t / pieces)], middle = bounds[2 * (t / pieces) + 1],
             last = bounds[2 * (t / pieces) + 2];
      const T* a = items.data() + first;
      const T* b = items.data() + middle;
      size_t na = middle - first, nb = last - middle, piece = t % pieces;
      size_t k0 = (na + nb) * piece / pieces, k1 = (na + nb) * (piece + 1) / pieces;
      size_t i0 = parallel_detail::co_rank(k0, a, na, b, nb, less);
      size_t i1 = parallel_detail::co_rank(k1, a, na, b, nb, less);
      std::merge(a + i0, a + i1, b + (k0 - i0), b + (k1 - i1), merged.data() + first + k0, less);
    });
    if (runs % 2)
      std::copy(items.begin() + bounds[runs - 1], items.end(), merged.begin() + bounds[runs - 1]);
    items.swap(merged);
    std::vector<size_t> joined;
    for (size_t r = 0; r < runs; r += 2) joined.push_back(bounds[r]);
    joined.push_back(n);
    bounds = std::move(joined);
  }
}

// sort_in_parts in one part below threshold items, otherwise in a part per worker.
template <typename T, typename Less, typename SortPart>
void parallel_sort(std::vector<T>& items, size_t threshold, const Less& less,
                   const SortPart& sort_part) {
  sort_in_parts(items, items.size() < threshold ? 1 : worker_count(), less, sort_part);
}
