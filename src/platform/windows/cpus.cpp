#include <algorithm>
#include <bitset>

#include "parallel.h"
#include "win32.h"

// A job object's memory limit is not read: it is rare outside of servers, and bounds committed
// memory rather than the address space that thread stacks reserve.
std::optional<uint64_t> address_space_limit() { return std::nullopt; }

unsigned usable_cores() {
  DWORD_PTR process = 0, system = 0;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  unsigned processors = std::max<unsigned>(1, info.dwNumberOfProcessors);
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    processors = static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  // A job object's CPU rate limit is not read: it is rare outside of servers.
  return cores_within(processors, std::nullopt);
}
