#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#include <signal.h>
#endif

namespace {

// Helper threads working now, taken from the budget and not yet given back.
std::atomic<unsigned> helpers_working{0};

// Blocks, while it lives, the signals a thread started meanwhile is to leave to the program's
// own thread (a new thread starts with its starter's mask): every signal sent to the process,
// which the program's thread handles, holding some back while it writes to the terminal; the
// pool's threads, idle whenever it writes, would otherwise take them there. Faults stay with the
// thread that makes them.
class SignalsLeftToTheProgram {
 public:
#if defined(__unix__) || defined(__APPLE__)
  SignalsLeftToTheProgram() {
    sigset_t all;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsLeftToTheProgram() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
#endif
};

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
      std::lock_guard<std::mutex> hold(lock_);
      queue_.push_back(&job);
      unclaimed_ += job.unclaimed_;
      // Threads started but not yet waiting count as free: each takes a helper when it gets
      // there.
      unsigned free = threads_ - busy_;
      if (unclaimed_ > free) start = unclaimed_ - free;
      threads_ += start;
    }
    for (unsigned n = 0; n < helpers; ++n) wake_.notify_one();
    SignalsLeftToTheProgram blocked;
    for (; start > 0; --start) {
      try {
        std::thread([this] { serve(); }).detach();
      } catch (const std::system_error&) {
        // A thread the host would not start: those there are, and the caller, do the work.
        std::lock_guard<std::mutex> hold(lock_);
        threads_ -= start;
        break;
      }
    }
  }

  void end(PoolJob& job) {
    std::unique_lock<std::mutex> hold(lock_);
    if (job.unclaimed_ > 0) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), &job));
      unclaimed_ -= job.unclaimed_;
      give_back_helpers(job.unclaimed_);
      job.unclaimed_ = 0;
    }
    done_.wait(hold, [&] { return job.running_ == 0; });
  }

  unsigned threads() {
    std::lock_guard<std::mutex> hold(lock_);
    return threads_;
  }

 private:
  Pool() = default;

  void serve() {
    std::unique_lock<std::mutex> hold(lock_);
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

  std::mutex lock_;
  std::condition_variable wake_;  // a job was posted
  std::condition_variable done_;  // a job's last running call returned
  std::deque<PoolJob*> queue_;    // jobs with helpers no thread has begun with
  unsigned unclaimed_ = 0;        // their helpers
  unsigned threads_ = 0;          // started
  unsigned busy_ = 0;             // calling a job's work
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
