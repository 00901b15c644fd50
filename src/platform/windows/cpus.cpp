#include <algorithm>
#include <bitset>
#include <thread>

#include "parallel.h"
#include "win32.h"

unsigned usable_cores() {
  DWORD_PTR process = 0, system = 0;
  unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    processors = static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  // A job object's CPU rate limit is not read: it is rare outside of servers.
  return cores_within(processors, std::nullopt);
}
