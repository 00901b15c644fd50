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
    for (size_t first; (first = claimed.fetch_add(BATCH)) < count;) work(first, std::min(count, first + BATCH));
  });
}
