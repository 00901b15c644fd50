#include "parallel.h"

#include <cmath>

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
