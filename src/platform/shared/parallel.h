// Work on independent items shared among a few threads, all from one budget of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "threads.h"

// The cores this process may run on, as its host tells: a run pinned to one core (taskset) has
// one, however many the machine has, and one held to 1.5 CPUs of time (a container's quota) two.
// At least one. Each host defines it.
unsigned usable_cores();

// The cores work may use, from the processors the process may run on and the CPU time it may
// take, in CPUs (none: no limit): the fewer, a part of a CPU counting as one.
unsigned cores_within(unsigned processors, std::optional<double> cpu_limit);

// How many threads shared work runs on: the cores this process may run on, at most eight (past
// that the file system, not the processor, sets the pace).
unsigned worker_count();

// The address space this process may take, in bytes (an address-space limit, as prlimit --as
// sets); none where it has no limit. Each host defines it.
std::optional<uint64_t> address_space_limit();

// The most threads the pool starts within an address space of the given bytes (none: no
// limit): their stacks take at most a quarter of it, so that a process held to little memory
// keeps the rest for its tables and does its work on fewer threads. At least one.
unsigned threads_within(std::optional<uint64_t> address_space);

// The most threads work that waits on the file system may keep busy at once: each of them spends
// its time waiting, not computing, so a slow file system is kept busy with this many requests.
inline constexpr unsigned MAX_WAITING_THREADS = 64;

namespace parallel_detail {

// The run's one budget of helper threads, shared by all parallel work, nested calls included:
// takes up to wanted helpers such that no more than limit threads work at once (counting the
// one thread that does not come from the budget, the program's own), and answers how many it
// took. Work that takes none runs on its calling thread.
unsigned take_helpers(unsigned wanted, unsigned limit);
void give_back_helpers(unsigned helpers);

// How many helpers take_helpers could take now within limit threads: a guide only, since work
// running beside the caller may take or give back helpers the moment after.
unsigned free_helpers(unsigned limit);

// Work handed to the run's pool of threads: work(context) called on up to helpers of them (taken
// from the budget), each giving its helper back once the call returns. The pool starts a thread
// only where none of those it has is free, and keeps it for the rest of the run, so work shared
// out many times starts its threads once. Ending the job takes back, to the budget, the helpers
// no thread has begun with, and waits for the calls under way.
class PoolJob {
 public:
  PoolJob(void (*work)(void*), void* context, unsigned helpers);
  ~PoolJob();
  PoolJob(const PoolJob&) = delete;
  PoolJob& operator=(const PoolJob&) = delete;

 private:
  friend class Pool;
  void (*work_)(void*);
  void* context_;
  unsigned unclaimed_;  // helpers no thread has begun with
  unsigned running_ = 0;
  bool posted_;
};

// The threads the pool has started in this run, for its tests.
unsigned pool_threads();

}  // namespace parallel_detail

// Tasks begun on helper threads now and finished later, on the caller's own thread: task(t) for
// every t in [0, tasks), each thread claiming the next task in turn, so a task may run after
// another on the same thread, and may wait only for tasks numbered before it. The helpers come
// from the budget, as many as it allows up to limit threads in all (counting the caller's, which
// takes its tasks in finish; 0: worker_count(), asked only where there is more than one task, so
// that small work learns nothing of the host). The tasks must touch only what belongs to each. An
// exception thrown by a task stops tasks not yet begun; finish throws it once every task begun has
// ended. Ended without finish, the tasks not yet begun are dropped and those under way waited for.
template <typename Task>
class TasksUnderWay {
 public:
  TasksUnderWay(size_t tasks, Task task, unsigned limit = 0)
      : tasks_(tasks), task_(std::move(task)) {
    if (tasks < 2) return;
    if (limit == 0) limit = worker_count();
    unsigned wanted = static_cast<unsigned>(std::min<size_t>(tasks, std::max(limit, 1u)) - 1);
    unsigned helpers = wanted ? parallel_detail::take_helpers(wanted, limit) : 0;
    // A helper goes back to the budget as soon as no task is left for it, so that work running
    // beside this one can take it.
    job_.emplace(&TasksUnderWay::work, this, helpers);
  }
  TasksUnderWay(const TasksUnderWay&) = delete;
  TasksUnderWay& operator=(const TasksUnderWay&) = delete;
  ~TasksUnderWay() {
    failed_ = true;
    job_.reset();
  }

  void finish() {
    work(this);
    job_.reset();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  static void work(void* self) {
    auto& run = *static_cast<TasksUnderWay*>(self);
    for (size_t t; !run.failed_.load(std::memory_order_relaxed) &&
                   (t = run.next_.fetch_add(1)) < run.tasks_;) {
      try {
        run.task_(t);
      } catch (...) {
        std::lock_guard<Mutex> hold(run.error_lock_);
        if (!run.error_) run.error_ = std::current_exception();
        run.failed_ = true;
      }
    }
  }

  size_t tasks_;
  Task task_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> failed_{false};
  Mutex error_lock_;
  std::exception_ptr error_;
  std::optional<parallel_detail::PoolJob> job_;  // last: ended before what its calls use
};

// The same, finished before it returns: on the calling thread and on as many helper threads as
// the budget allows.
template <typename Task>
void parallel_tasks(size_t tasks, Task task, unsigned limit = 0) {
  TasksUnderWay<Task> run(tasks, std::move(task), limit);
  run.finish();
}

// Calls work(first, last) over [0, count) in batches; with fewer than threshold items, or one
// core, all on the calling thread. The work must touch only what belongs to its own items, so
// the result does not depend on how the batches were shared out.
template <typename Work>
void parallel_for(size_t count, size_t threshold, Work work) {
  constexpr size_t BATCH = 512;
  unsigned threads = count < threshold ? 1 : worker_count();
  if (threads == 1) {
    work(size_t{0}, count);
    return;
  }
  std::atomic<size_t> claimed{0};
  parallel_tasks(std::min<size_t>(threads, (count + BATCH - 1) / BATCH), [&](size_t) {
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

// sort_in_parts in one part below threshold items, otherwise in a part per thread the budget
// has free now (the caller's own counting as one): parts that no helper sorts only add a merge.
template <typename T, typename Less, typename SortPart>
void parallel_sort(std::vector<T>& items, size_t threshold, const Less& less,
                   const SortPart& sort_part) {
  size_t parts = 1;
  if (items.size() >= threshold) {
    const unsigned workers = worker_count();
    parts = std::min(workers, 1 + parallel_detail::free_helpers(workers));
  }
  sort_in_parts(items, parts, less, sort_part);
}
