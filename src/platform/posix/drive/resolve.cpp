#include "resolve.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

HostResult<Fd> open_dir_result(int at, const char* name) {
  Fd dir(open_dir(at, name));
  if (!dir.valid()) return HostError::from_errno("openat");
  return dir;
}

// The component with its ASCII letters in one case.
std::string ascii_cased(std::string_view component, bool upper) {
  std::string cased(component);
  for (char& c : cased) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return cased;
}

// Steps from directory dir to the one a component (host text) names. The name as typed is
// tried without reading dir, so that a directory that can be passed but not read (mode 0711)
// still leads on by the names of its entries.
HostResult<Fd> step_into(int dir, std::string_view component, NameCache& cache) {
  if (component == ".") return open_dir_result(dir, ".");
  if (component == "..") return open_dir_result(dir, is_root(dir) ? "." : "..");
  std::string typed(component);
  Fd exact(open_dir(dir, typed.c_str()));
  if (exact.valid()) return exact;
  if (errno != ENOENT && errno != ENAMETOOLONG && errno != EILSEQ)
    return HostError::from_errno("openat");
  if (!readable(dir)) {
    // No short name or case variant can be looked up here; the name in one case or the other
    // is the best that can be tried, and otherwise the reason is that dir cannot be read.
    for (bool upper : {false, true}) {
      std::string cased = ascii_cased(component, upper);
      if (cased == typed) continue;
      Fd variant(open_dir(dir, cased.c_str()));
      if (variant.valid()) return variant;
    }
    return HostError{"openat", EACCES};
  }
  std::shared_ptr<DirNames> names = cache.names_of(dir);
  std::optional<size_t> found = entry_named(*names, component);
  if (!found) return names->error ? *names->error : HostError{"openat", ENOENT};
  return open_dir_result(dir, names->c_name(*found));
}

// The short name of the entry of parent named host, or none. Where parent cannot be read, the
// name the entry would have alone in it.
std::optional<std::string> short_name_in(int parent, std::string_view host, NameCache& cache) {
  if (!readable(parent)) return std::string(short_name_alone(host).view());
  std::shared_ptr<DirNames> names = cache.names_of(parent);
  for (size_t i = 0; i < names->size(); ++i)
    if (names->name(i) == host) return std::string(names->short_names()[i].view());
  return std::nullopt;
}

std::string join_components(const std::vector<std::string>& components) {
  std::string text;
  for (const std::string& component : components) {
    if (!text.empty()) text += '\\';
    text += component;
  }
  return text;
}

// The working directory named from the path the kernel gives for it, each component found in
// its parent on the way down; none where that path cannot be had or does not lead there.
std::optional<std::string> name_by_path(const struct stat& here, NameCache& cache) {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  std::string_view path(buffer.data());
  if (path.empty() || path[0] != '/') return std::nullopt;
  Fd dir(open_dir(AT_FDCWD, "/"));
  std::vector<std::string> components;
  for (size_t pos = 1; dir.valid() && pos < path.size();) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string host(path.substr(pos, end - pos));
    pos = end + 1;
    if (host.empty()) continue;
    std::optional<std::string> short_name = short_name_in(dir.get(), host, cache);
    if (!short_name) return std::nullopt;
    components.push_back(*short_name);
    dir = Fd(open_dir(dir.get(), host.c_str()));
  }
  struct stat st;
  if (!dir.valid() || fstat(dir.get(), &st) != 0 || !same_file(st, here)) return std::nullopt;
  return join_components(components);
}

// The working directory named by walking up from it, each directory found in its parent as the
// entry with its device and inode.
HostResult<std::string> name_by_walk(Fd here, struct stat st, NameCache& cache) {
  std::vector<std::string> components;
  while (!is_root(here.get())) {
    Fd parent(openat(here.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) return HostError::from_errno("openat");
    std::shared_ptr<DirNames> names = cache.names_of(parent.get());
    // The directory's own entry in its parent: a directory (never a link: ".." leads to real
    // directories only) with the same device and inode.
    std::optional<size_t> found;
    for (size_t i = 0; i < names->size() && !found; ++i) {
      if (names->types[i] != DT_DIR && names->types[i] != DT_UNKNOWN) continue;
      struct stat child;
      if (fstatat(parent.get(), names->c_name(i), &child, AT_SYMLINK_NOFOLLOW) == 0 &&
          same_file(child, st))
        found = i;
    }
    if (!found) return names->error ? *names->error : HostError{"readdir", ENOENT};
    components.emplace_back(names->short_names()[*found].view());
    here = std::move(parent);
    if (fstat(here.get(), &st) != 0) return HostError::from_errno("fstat");
  }
  return join_components(std::vector<std::string>(components.rbegin(), components.rend()));
}

}  // namespace

int open_dir(int at, const char* name) {
  int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

bool readable(int dir) { return (fcntl(dir, F_GETFL) & O_PATH) == 0; }

bool is_root(int dir) {
  struct stat here, root;
  return fstat(dir, &here) == 0 && stat("/", &root) == 0 && same_file(here, root);
}

HostResult<Fd> resolve_directory(std::string_view path, NameCache& cache) {
  HostResult<Fd> dir = open_dir_result(AT_FDCWD, from_root(path) ? "/" : ".");
  for (std::string_view component : components_of(path)) {
    if (!dir.ok()) break;
    dir = step_into(dir.value.get(), component, cache);
  }
  return dir;
}

HostResult<std::string> working_directory_name(NameCache& cache) {
  Fd here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!here.valid()) return HostError::from_errno("open");
  struct stat st;
  if (fstat(here.get(), &st) != 0) return HostError::from_errno("fstat");
  if (st.st_nlink == 0) return HostError{"getcwd", ENOENT};  // removed
  if (std::optional<std::string> named = name_by_path(st, cache)) return *named;
  return name_by_walk(std::move(here), st, cache);
}
