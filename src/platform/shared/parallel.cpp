#include "parallel.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// Helper threads working now, taken from the budget and not yet given back.
std::atomic<unsigned> helpers_working{0};

// The cores this process may run on: a run pinned to one core (taskset) has one, however many
// the machine has.
unsigned usable_cores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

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

}  // namespace parallel_detail
