#include <algorithm>
#include <bitset>
#include <thread>

#include "parallel.h"
#include "win32.h"

unsigned usable_cores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  return std::max(1u, std::thread::hardware_concurrency());
}
