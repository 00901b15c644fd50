#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <system_error>

namespace {

// Helper threads working now, taken from the budget and not yet given back.
std::atomic<unsigned> helpers_working{0};

}  // namespace

unsigned cores_within(unsigned processors, std::optional<double> cpu_limit) {
  unsigned cores = std::max(processors, 1u);
  if (cpu_limit && *cpu_limit > 0) {
    // A limit of 1.5 CPUs keeps two threads busy half the time each: two cores, not one.
    double whole = std::ceil(*cpu_limit - 1e-9);
    if (whole < cores) cores = static_cast<unsigned>(std::max(whole, 1.0));
  }
  return cores;
}

unsigned threads_within(std::optional<uint64_t> address_space) {
  if (!address_space) return std::numeric_limits<unsigned>::max();
  uint64_t threads = *address_space / 4 / THREAD_STACK_BYTES;
  return static_cast<unsigned>(
      std::clamp<uint64_t>(threads, 1, std::numeric_limits<unsigned>::max()));
}

unsigned worker_count() {
  constexpr unsigned MAX_THREADS = 8;
  static const unsigned count = std::min(MAX_THREADS, usable_cores());
  return count;
}

namespace parallel_detail {

unsigned take_helpers(unsigned wanted, unsigned limit) {
  unsigned working = helpers_working.load(std::memory_order_relaxed);
  for (;;) {
    unsigned free = limit > working + 1 ? limit - working - 1 : 0;
    unsigned taken = std::min(wanted, free);
    if (taken == 0) return 0;
    if (helpers_working.compare_exchange_weak(working, working + taken, std::memory_order_relaxed))
      return taken;
  }
}

unsigned free_helpers(unsigned limit) {
  unsigned working = helpers_working.load(std::memory_order_relaxed);
  return limit > working + 1 ? limit - working - 1 : 0;
}

void give_back_helpers(unsigned helpers) {
  if (helpers) helpers_working.fetch_sub(helpers, std::memory_order_relaxed);
}

// The run's threads: each waits for a job, calls its work, and waits for the next. They are
// never ended (the process ends with them idle), and the pool is never destroyed, so no thread
// outlives what it waits on.
class Pool {
 public:
  static Pool& run_pool() {
    static Pool& pool = *new Pool;
    return pool;
  }

  void post(PoolJob& job) {
    const unsigned helpers = job.unclaimed_;
    unsigned start = 0;
    {
      std::lock_guard<Mutex> hold(lock_);
      queue_.push_back(&job);
      unclaimed_ += job.unclaimed_;
      // Threads started but not yet waiting count as free: each takes a helper when it gets
      // there.
      unsigned free = threads_ - busy_;
      if (unclaimed_ > free) start = unclaimed_ - free;
      // Helpers past the most threads there may be wait for a thread to come free, or go back
      // to the budget when the job ends, its caller then doing their work.
      static const unsigned most = threads_within(address_space_limit());
      start = std::min(start, most > threads_ ? most - threads_ : 0);
      threads_ += start;
    }
    for (unsigned n = 0; n < helpers; ++n) wake_.notify_one();
    for (; start > 0; --start) {
      try {
        start_detached([this] { serve(); });
      } catch (const std::system_error&) {
        // A thread the host would not start: those there are, and the caller, do the work.
        std::lock_guard<Mutex> hold(lock_);
        threads_ -= start;
        break;
      }
    }
  }

  void end(PoolJob& job) {
    std::unique_lock<Mutex> hold(lock_);
    if (job.unclaimed_ > 0) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), &job));
      unclaimed_ -= job.unclaimed_;
      give_back_helpers(job.unclaimed_);
      job.unclaimed_ = 0;
    }
    done_.wait(hold, [&] { return job.running_ == 0; });
  }

  unsigned threads() {
    std::lock_guard<Mutex> hold(lock_);
    return threads_;
  }

 private:
  Pool() = default;

  void serve() {
    std::unique_lock<Mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return !queue_.empty(); });
      PoolJob& job = *queue_.front();
      if (--job.unclaimed_ == 0) queue_.pop_front();
      --unclaimed_;
      ++job.running_;
      ++busy_;
      hold.unlock();
      job.work_(job.context_);
      give_back_helpers(1);
      hold.lock();
      --busy_;
      if (--job.running_ == 0) done_.notify_all();
    }
  }

  Mutex lock_;
  ConditionVariable wake_;      // a job was posted
  ConditionVariable done_;      // a job's last running call returned
  std::deque<PoolJob*> queue_;  // jobs with helpers no thread has begun with
  unsigned unclaimed_ = 0;      // their helpers
  unsigned threads_ = 0;        // started
  unsigned busy_ = 0;           // calling a job's work
};

PoolJob::PoolJob(void (*work)(void*), void* context, unsigned helpers)
    : work_(work), context_(context), unclaimed_(helpers), posted_(helpers > 0) {
  if (helpers > 0) Pool::run_pool().post(*this);
}

PoolJob::~PoolJob() {
  if (posted_) Pool::run_pool().end(*this);
}

unsigned pool_threads() { return Pool::run_pool().threads(); }

}  // namespace parallel_detail
