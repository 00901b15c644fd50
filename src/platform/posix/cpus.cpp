#include <sched.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "parallel.h"

namespace {

// The smaller of two limits, none counting as no limit.
std::optional<double> lower(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The CPU time a control group and every group above it allow, in CPUs, from the files each
// keeps: cgroup v2's cpu.max ("150000 100000"; "max 100000" for none), v1's
// cpu.cfs_quota_us and cpu.cfs_period_us (-1 for none).
std::optional<double> group_limit(const std::string& mount, std::string path, bool v2) {
  std::optional<double> limit;
  for (;;) {
    std::string dir = mount + path;
    if (v2) {
      std::ifstream max(dir + "/cpu.max");
      std::string quota;
      double period = 0;
      if (max >> quota >> period && quota != "max" && period > 0)
        limit = lower(limit, std::stod(quota) / period);
    } else {
      std::ifstream quota_file(dir + "/cpu.cfs_quota_us"), period_file(dir + "/cpu.cfs_period_us");
      double quota = -1, period = 0;
      if (quota_file >> quota && period_file >> period && quota > 0 && period > 0)
        limit = lower(limit, quota / period);
    }
    if (path.empty() || path == "/") return limit;
    path.erase(path.find_last_of('/'));
  }
}

// The CPU time the process's control groups allow it, in CPUs; none where they set no limit
// or cannot be read.
std::optional<double> cpu_limit() {
  std::ifstream groups("/proc/self/cgroup");
  std::optional<double> limit;
  for (std::string line; std::getline(groups, line);) {
    size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      // cgroup v2, alone or beside v1 (mounted then under unified/).
      for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
        if (std::ifstream(std::string(mount) + "/cgroup.controllers"))
          limit = lower(limit, group_limit(mount, path, true));
    } else {
      std::stringstream names(controllers);
      for (std::string name; std::getline(names, name, ',');)
        if (name == "cpu")
          for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
            limit = lower(limit, group_limit(mount, path, false));
    }
  }
  return limit;
}

}  // namespace

unsigned usable_cores() {
  cpu_set_t set;
  unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    processors = static_cast<unsigned>(CPU_COUNT(&set));
  return cores_within(processors, cpu_limit());
}
