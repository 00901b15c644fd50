#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fd.h"
#include "parallel.h"

namespace {

// The words of a text, as separated by blanks or by a separator.
std::vector<std::string> words(std::string_view text, std::string_view separators = " \t\n") {
  std::vector<std::string> found;
  for (size_t at = text.find_first_not_of(separators); at != std::string_view::npos;) {
    size_t end = std::min(text.find_first_of(separators, at), text.size());
    found.emplace_back(text.substr(at, end - at));
    at = text.find_first_not_of(separators, end);
  }
  return found;
}

// A word as a number; none where it starts with none.
std::optional<double> number(const std::string& word) {
  char* end = nullptr;
  double value = std::strtod(word.c_str(), &end);
  if (end == word.c_str()) return std::nullopt;
  return value;
}

// A file's first word as a number; none where it holds no number.
std::optional<double> number_in(const std::string& path) {
  std::optional<std::string> text = read_small_file(path);
  if (!text) return std::nullopt;
  std::vector<std::string> found = words(*text);
  return found.empty() ? std::nullopt : number(found[0]);
}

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
      std::optional<std::string> max = read_small_file(dir + "/cpu.max");
      std::vector<std::string> fields = max ? words(*max) : std::vector<std::string>{};
      std::optional<double> quota, period;
      if (fields.size() >= 2 && fields[0] != "max") {
        quota = number(fields[0]);
        period = number(fields[1]);
      }
      if (quota && period && *period > 0) limit = lower(limit, *quota / *period);
    } else {
      std::optional<double> quota = number_in(dir + "/cpu.cfs_quota_us");
      std::optional<double> period = number_in(dir + "/cpu.cfs_period_us");
      if (quota && period && *quota > 0 && *period > 0) limit = lower(limit, *quota / *period);
    }
    if (path.empty() || path == "/") return limit;
    path.erase(path.find_last_of('/'));
  }
}

// The CPU time the process's control groups allow it, in CPUs; none where they set no limit
// or cannot be read.
std::optional<double> cpu_limit() {
  std::optional<std::string> groups = read_small_file("/proc/self/cgroup");
  std::optional<double> limit;
  if (!groups) return limit;
  for (const std::string& line : words(*groups, "\n")) {
    size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      // cgroup v2, alone or beside v1 (mounted then under unified/).
      for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
        if (access((std::string(mount) + "/cgroup.controllers").c_str(), F_OK) == 0)
          limit = lower(limit, group_limit(mount, path, true));
    } else {
      for (const std::string& name : words(controllers, ","))
        if (name == "cpu")
          for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
            limit = lower(limit, group_limit(mount, path, false));
    }
  }
  return limit;
}

}  // namespace

std::optional<uint64_t> address_space_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<uint64_t>(limit.rlim_cur);
}

unsigned usable_cores() {
  cpu_set_t set;
  unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    processors = static_cast<unsigned>(CPU_COUNT(&set));
  return cores_within(processors, cpu_limit());
}
