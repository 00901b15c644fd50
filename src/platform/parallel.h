// Work on independent items shared among a few threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Calls work(first, last) over [0, count) in batches; with fewer than threshold items, or one
// core, all on the calling thread. The work must touch only what belongs to its own items, so
// the result does not depend on how the batches were shared out.
template <typename Work>
void parallel_for(size_t count, size_t threshold, Work work) {
  constexpr unsigned MAX_THREADS = 8;
  constexpr size_t BATCH = 512;
  unsigned threads = std::min<unsigned>(MAX_THREADS, std::max(1u, std::thread::hardware_concurrency()));
  if (count < threshold || threads == 1) {
    work(size_t{0}, count);
    return;
  }
  std::atomic<size_t> claimed{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t first; (first = claimed.fetch_add(BATCH)) < count;) work(first, std::min(count, first + BATCH));
    });
  for (std::thread& thread : pool) thread.join();
}
