#include "working_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "dir_read.h"
#include "fd.h"
#include "file_identity.h"

namespace {

// The components of the path the kernel gives for the working directory, where walking down
// them by name leads to it; none otherwise.
std::optional<std::vector<std::string>> path_by_name(const struct stat& here) {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  std::string_view path(buffer.data());
  if (path.empty() || path[0] != '/') return std::nullopt;
  Fd dir(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::vector<std::string> components;
  for (size_t pos = 1; dir.valid() && pos < path.size();) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string host(path.substr(pos, end - pos));
    pos = end + 1;
    if (host.empty()) continue;
    dir = Fd(openat(dir.get(), host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    components.push_back(std::move(host));
  }
  struct stat st;
  if (!dir.valid() || fstat(dir.get(), &st) != 0 || !same_file(st, here)) return std::nullopt;
  return components;
}

// The components found by walking up from the working directory, each directory found in its
// parent as the entry with its device and inode.
Answer<std::vector<std::string>> path_by_walk(Fd here, struct stat st) {
  std::vector<std::string> components;
  while (!is_root_directory(here.get())) {
    Fd parent(openat(here.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) return failure_of(HostError::from_errno("openat"));
    PosixListing names;
    read_directory(parent.get(), names);
    // The directory's own entry in its parent: a directory (never a link: ".." leads to real
    // directories only) with the same device and inode.
    std::optional<size_t> found;
    for (size_t i = 0; i < names.size() && !found; ++i) {
      if (names.types[i] != DT_DIR && names.types[i] != DT_UNKNOWN) continue;
      struct stat child;
      if (fstatat(parent.get(), names.c_name(i), &child, AT_SYMLINK_NOFOLLOW) == 0 &&
          same_file(child, st))
        found = i;
    }
    if (!found) return names.failure ? *names.failure : failure_of(HostError{"readdir", ENOENT});
    components.emplace_back(names.name(*found));
    here = std::move(parent);
    if (fstat(here.get(), &st) != 0) return failure_of(HostError::from_errno("fstat"));
  }
  return std::vector<std::string>(components.rbegin(), components.rend());
}

}  // namespace

Answer<std::vector<std::string>> working_directory_path() {
  Fd here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!here.valid()) return failure_of(HostError::from_errno("open"));
  struct stat st;
  if (fstat(here.get(), &st) != 0) return failure_of(HostError::from_errno("fstat"));
  if (st.st_nlink == 0) return failure_of(HostError{"getcwd", ENOENT});  // removed
  if (std::optional<std::vector<std::string>> named = path_by_name(st)) return *named;
  return path_by_walk(std::move(here), st);
}
