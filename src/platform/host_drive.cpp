#include "host_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <atomic>
#include <thread>
#include <utility>

#include "cp437.h"
#include "parallel.h"
#include "short_pattern.h"

namespace {

constexpr uint16_t DRIVE_C = 3;

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

uint16_t error_from_errno(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case EIO: return ERROR_READ_FAULT;
    default: return ERROR_GEN_FAILURE;
  }
}

// Opens a directory for reading where allowed, else only as a place to look names up from.
int open_dir(int at, const char* name) {
  int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

bool readable(int fd) { return (fcntl(fd, F_GETFL) & O_PATH) == 0; }

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_root(int dir) {
  struct stat here, root;
  return fstat(dir, &here) == 0 && stat("/", &root) == 0 && same_file(here, root);
}

// The names of one directory, read once, in the host's order.
struct DirNames {
  NameBlock names;
  std::vector<uint8_t> types;  // the d_type of each name
  int error = 0;               // errno of a read that failed part of the way

  size_t size() const { return names.size(); }
  std::string_view name(size_t i) const { return names[i]; }
  const char* c_name(size_t i) const { return names.c_str(i); }
};

// Reads the names of an open directory, "." and ".." left out. The descriptor's position
// moves to the end.
DirNames read_names(int dir) {
  DirNames names;
  int fd = dup(dir);
  if (fd < 0) {
    names.error = errno;
    return names;
  }
  lseek(fd, 0, SEEK_SET);
  DIR* stream = fdopendir(fd);
  if (!stream) {
    names.error = errno;
    ::close(fd);
    return names;
  }
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(stream);
    if (!entry) {
      names.error = errno;
      break;
    }
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (!names.names.add(name)) {
      names.error = ENOMEM;
      break;
    }
    names.types.push_back(entry->d_type);
  }
  closedir(stream);
  return names;
}

// The CP437 form of a host name, 0 standing for any character CP437 cannot hold.
std::string exact_cp437(std::string_view host_name) { return cp437_from_utf8(host_name, '\0'); }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// Steps from directory dir to its component name (CP437). The component names, in this order
// of preference: the entry whose host name it is exactly, the entry whose short name it is, the
// first entry in byte order whose name it is without regard to ASCII case. Aliases all hold a
// "~", and a short name without one is some name's upper-cased form and so also matches without
// regard to case; the short names are worked out only for a component that holds a "~".
// Returns the new directory, or an invalid one with *err set.
Fd step_into(int dir, std::string_view component, int* err) {
  if (component == ".") {
    Fd same(open_dir(dir, "."));
    if (!same.valid()) *err = errno;
    return same;
  }
  if (component == "..") {
    Fd up(open_dir(dir, is_root(dir) ? "." : ".."));
    if (!up.valid()) *err = errno;
    return up;
  }
  std::string host = utf8_from_cp437(component);
  Fd exact(open_dir(dir, host.c_str()));
  if (exact.valid() || (errno != ENOENT && errno != ENAMETOOLONG && errno != EILSEQ)) {
    if (!exact.valid()) *err = errno;
    return exact;
  }
  if (!readable(dir)) {
    *err = ENOENT;
    return Fd();
  }
  DirNames names = read_names(dir);
  std::optional<size_t> found;
  if (component.find('~') != std::string_view::npos) {
    std::vector<ShortName> shorts = assign_short_names(names.names);
    for (size_t i = 0; i < names.size() && !found; ++i)
      if (shorts[i].view() == component) found = i;
  }
  for (size_t i = 0; i < names.size() && !found.has_value(); ++i) {
    if (!equal_ignoring_ascii_case(exact_cp437(names.name(i)), component)) continue;
    for (size_t j = i + 1; j < names.size(); ++j)
      if (names.name(j) < names.name(i) && equal_ignoring_ascii_case(exact_cp437(names.name(j)), component))
        i = j;
    found = i;
  }
  if (!found) {
    *err = ENOENT;
    return Fd();
  }
  Fd next(open_dir(dir, names.c_name(*found)));
  if (!next.valid()) *err = errno;
  return next;
}

// Opens the directory a path names on the drive: from the root when it starts with a
// separator, from the working directory otherwise; an invalid one with *err set when it names
// nothing or something that is not a directory.
Fd resolve_directory(std::string_view path, int* err) {
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  Fd dir(open_dir(AT_FDCWD, absolute ? "/" : "."));
  if (!dir.valid()) {
    *err = errno;
    return dir;
  }
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find_first_of("\\/", pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    dir = step_into(dir.get(), component, err);
    if (!dir.valid()) return dir;
  }
  return dir;
}

}  // namespace

PackedTime pack_host_time(time_t t) {
  constexpr PackedTime EARLIEST{(0 << 9) | (1 << 5) | 1, 0};
  constexpr PackedTime LATEST{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
  struct tm local;
  if (!localtime_r(&t, &local)) return EARLIEST;
  long year = local.tm_year + 1900L;
  if (year < 1980) return EARLIEST;
  if (year > 2107) return LATEST;
  return PackedTime{
      static_cast<FDATE>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday),
      static_cast<FTIME>((local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2))};
}

namespace {

// What a search keeps of each matching entry's kind, read for all matches at once.
struct EntryMeta {
  static constexpr uint8_t DIRECTORY = 0x01;
  static constexpr uint8_t SYSTEM = 0x02;
  static constexpr uint8_t HIDDEN = 0x04;
  static constexpr uint8_t GONE = 0x40;        // removed since the directory was read
  static constexpr uint8_t UNREADABLE = 0x80;  // its metadata could not be read
};

// Reads the metadata of one entry (following links) into kind, size and mtime.
void read_meta(int dir, const char* host, uint8_t directory_type, uint8_t* kind, uint64_t* size,
               int64_t* mtime) {
  struct stat st;
  uint8_t k = 0;
  std::string_view name(host);
  if (name.size() > 1 && name[0] == '.' && name != "..") k |= EntryMeta::HIDDEN;
  if (fstatat(dir, host, &st, 0) != 0) {
    int err = errno;
    if (fstatat(dir, host, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) {
        *kind = EntryMeta::GONE;
        return;
      }
      // The directory's own record of the entry is all there is to show.
      *kind = static_cast<uint8_t>(k | EntryMeta::UNREADABLE |
                                   (directory_type == DT_DIR ? EntryMeta::DIRECTORY : 0));
      *size = 0;
      *mtime = 0;
      return;
    }
    if (S_ISLNK(st.st_mode)) {
      k |= EntryMeta::SYSTEM;  // a link whose target is missing or cannot be reached
    } else if (err != ENOENT) {
      k |= EntryMeta::UNREADABLE;
    }
  }
  if (!(k & EntryMeta::SYSTEM)) {
    if (S_ISDIR(st.st_mode))
      k |= EntryMeta::DIRECTORY;
    else if (!S_ISREG(st.st_mode))
      k |= EntryMeta::SYSTEM;
  }
  *kind = k;
  *size = (k & EntryMeta::DIRECTORY) || st.st_size < 0 ? 0 : static_cast<uint64_t>(st.st_size);
  *mtime = st.st_mtime;
}

// Where a search's list of matches stands for "." and "..".
constexpr uint32_t DOT_INDEX = 0xFFFFFFFE;
constexpr uint32_t DOT_DOT_INDEX = 0xFFFFFFFF;

// Below this many matches one thread reads all the metadata; above it, several share the work.
constexpr size_t PARALLEL_THRESHOLD = 2048;

}  // namespace

// One directory search: the matching entries' short names and metadata, read once.
struct HostDrives::Search {
  std::vector<ShortName> names;  // of the matches, in the host's order
  std::vector<uint8_t> kinds;    // EntryMeta bits
  std::vector<uint64_t> sizes;
  std::vector<PackedTime> stamps;  // the modification times, local
  size_t next = 0;
  uint16_t attr = 0;
  uint16_t deferred_error = NO_ERROR;

  // Reads the metadata of every match; the results land by position, so the order does not
  // depend on how the work was shared out. The local times are worked out afterwards on the
  // calling thread: the C library converts one time at a time under a lock, so threads sharing
  // that work only wait for each other.
  void read_all(int dir, const DirNames& listing, const std::vector<uint32_t>& matches) {
    const size_t n = matches.size();
    kinds.assign(n, 0);
    sizes.assign(n, 0);
    std::vector<int64_t> mtimes(n);
    auto work = [&](size_t first, size_t last) {
      for (size_t i = first; i < last; ++i) {
        uint32_t index = matches[i];
        bool dots = index == DOT_INDEX || index == DOT_DOT_INDEX;
        const char* host = index == DOT_INDEX ? "." : index == DOT_DOT_INDEX ? ".." : listing.c_name(index);
        uint8_t type = dots ? static_cast<uint8_t>(DT_DIR) : listing.types[index];
        read_meta(dir, host, type, &kinds[i], &sizes[i], &mtimes[i]);
      }
    };
    parallel_for(n, PARALLEL_THRESHOLD, work);
    stamps.resize(n);
    for (size_t i = 0; i < n; ++i) stamps[i] = pack_host_time(static_cast<time_t>(mtimes[i]));
    for (uint8_t kind : kinds)
      if (kind & EntryMeta::UNREADABLE) deferred_error = ERROR_ACCESS_DENIED;
  }

  // Fills buffer with the next match that the attribute mask lets through.
  bool advance(FILEFINDBUF* buffer) {
    while (next < names.size()) {
      size_t i = next++;
      uint8_t kind = kinds[i];
      if (kind & EntryMeta::GONE) continue;
      uint16_t found_attr = 0;
      if (kind & EntryMeta::DIRECTORY) found_attr |= FILE_DIRECTORY;
      if (kind & EntryMeta::SYSTEM) found_attr |= FILE_SYSTEM;
      if (kind & EntryMeta::HIDDEN) found_attr |= FILE_HIDDEN;
      if ((found_attr & ~attr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) != 0) continue;
      FILEFINDBUF found;
      found.attrFile = found_attr;
      found.cbFile = sizes[i];
      found.fdateLastWrite = stamps[i].date;
      found.ftimeLastWrite = stamps[i].time;
      std::string_view text = names[i].view();
      found.cchName = static_cast<uint8_t>(text.size());
      std::memcpy(found.achName, text.data(), text.size());
      found.achName[text.size()] = '\0';
      *buffer = found;
      return true;
    }
    return false;
  }
};

HostDrives::HostDrives() = default;
HostDrives::~HostDrives() = default;

uint16_t HostDrives::find_first(const char* spec, HDIR* handle, uint16_t attr, FILEFINDBUF* buffer,
                                uint16_t* count) {
  *count = 0;
  searched_fs_.reset();
  std::string_view path(spec);
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'C' && path[0] != 'c') return ERROR_INVALID_DRIVE;
    path.remove_prefix(2);
  }
  size_t cut = path.find_last_of("\\/");
  std::string_view directory = cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut + 1);
  std::string_view pattern = cut == std::string_view::npos ? path : path.substr(cut + 1);

  int err = 0;
  Fd found = resolve_directory(directory, &err);
  if (!found.valid()) return err == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
  struct stat st;
  if (fstat(found.get(), &st) != 0 || st.st_nlink == 0) return ERROR_PATH_NOT_FOUND;

  struct statvfs fs;
  if (fstatvfs(found.get(), &fs) == 0) searched_fs_ = fs;
  if (!readable(found.get())) return ERROR_ACCESS_DENIED;
  auto search = std::make_unique<Search>();
  search->attr = attr;
  {
    DirNames listing = read_names(found.get());
    if (listing.error != 0 && listing.size() == 0) return error_from_errno(listing.error);
    uint16_t listing_error = listing.error != 0 ? error_from_errno(listing.error) : NO_ERROR;
    ShortPattern compiled = compile_pattern(pattern);
    bool with_dots = !is_root(found.get());
    ShortName dot, dot_dot;
    dot.text[0] = dot_dot.text[0] = dot_dot.text[1] = '.';

    // A pattern that matches every name needs no short name to choose the entries, so their
    // metadata is read while the short names are worked out.
    bool everything = compiled.special == ShortPattern::Special::none &&
                      std::all_of(compiled.fields.begin(), compiled.fields.end(),
                                  [](char c) { return c == '?'; });
    std::vector<uint32_t> matched;
    std::thread early;
    if (everything) {
      if (with_dots) matched = {DOT_INDEX, DOT_DOT_INDEX};
      for (size_t i = 0; i < listing.size(); ++i) matched.push_back(static_cast<uint32_t>(i));
      early = std::thread([&] { search->read_all(found.get(), listing, matched); });
    }
    std::vector<ShortName> shorts = assign_short_names(listing.names);
    if (everything) {
      early.join();
      if (with_dots) search->names = {dot, dot_dot};
      search->names.insert(search->names.end(), shorts.begin(), shorts.end());
    } else {
      if (with_dots && matches(compiled, ".")) matched.push_back(DOT_INDEX), search->names.push_back(dot);
      if (with_dots && matches(compiled, "..")) matched.push_back(DOT_DOT_INDEX), search->names.push_back(dot_dot);
      for (size_t i = 0; i < listing.size(); ++i) {
        if (!matches(compiled, shorts[i].view())) continue;
        matched.push_back(static_cast<uint32_t>(i));
        search->names.push_back(shorts[i]);
      }
      search->read_all(found.get(), listing, matched);
    }
    if (listing_error != NO_ERROR) search->deferred_error = listing_error;
  }
  if (!search->advance(buffer)) return ERROR_NO_MORE_FILES;
  while (searches_.count(next_handle_) || next_handle_ == HDIR_CREATE || next_handle_ == 0)
    ++next_handle_;
  *handle = next_handle_++;
  searches_[*handle] = std::move(search);
  *count = 1;
  return NO_ERROR;
}

uint16_t HostDrives::find_next(HDIR handle, FILEFINDBUF* buffer, uint16_t* count) {
  *count = 0;
  auto it = searches_.find(handle);
  if (it == searches_.end()) return ERROR_INVALID_HANDLE;
  if (!it->second->advance(buffer)) return ERROR_NO_MORE_FILES;
  *count = 1;
  return NO_ERROR;
}

uint16_t HostDrives::find_close(HDIR handle) {
  auto it = searches_.find(handle);
  if (it == searches_.end()) return ERROR_INVALID_HANDLE;
  uint16_t result = it->second->deferred_error;
  searches_.erase(it);
  return result;
}

uint16_t HostDrives::query_current_disk(uint16_t* drive, uint32_t* drive_map) {
  *drive = DRIVE_C;
  *drive_map = 1u << (DRIVE_C - 1);
  return NO_ERROR;
}

uint16_t HostDrives::select_disk(uint16_t drive) {
  return drive == DRIVE_C ? NO_ERROR : ERROR_INVALID_DRIVE;
}

uint16_t HostDrives::query_current_dir(uint16_t drive, char* buffer, uint16_t* length) {
  if (drive != 0 && drive != DRIVE_C) return ERROR_INVALID_DRIVE;
  // Walks up from the working directory, naming each directory by its short name in its parent;
  // no host path is ever built, so no depth is too deep.
  Fd here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!here.valid() || fstat(here.get(), &st) != 0 || st.st_nlink == 0) return ERROR_PATH_NOT_FOUND;
  std::vector<std::string> components;
  while (!is_root(here.get())) {
    Fd parent(openat(here.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) return ERROR_PATH_NOT_FOUND;
    DirNames names = read_names(parent.get());
    // The directory's own entry in its parent: a directory (never a link: ".." leads to
    // real directories only) with the same device and inode.
    std::optional<size_t> found;
    for (size_t i = 0; i < names.size() && !found; ++i) {
      if (names.types[i] != DT_DIR && names.types[i] != DT_UNKNOWN) continue;
      struct stat child;
      if (fstatat(parent.get(), names.c_name(i), &child, AT_SYMLINK_NOFOLLOW) == 0 &&
          same_file(child, st))
        found = i;
    }
    if (!found) return ERROR_PATH_NOT_FOUND;
    components.emplace_back(assign_short_names(names.names)[*found].view());
    here = std::move(parent);
    if (fstat(here.get(), &st) != 0) return ERROR_PATH_NOT_FOUND;
  }
  std::string text;
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    if (!text.empty()) text += '\\';
    text += *it;
  }
  if (text.size() + 1 > *length) {
    *length = static_cast<uint16_t>(std::min<size_t>(text.size() + 1, 0xFFFF));
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<uint16_t>(text.size());
  return NO_ERROR;
}

uint16_t HostDrives::query_fs_info(uint16_t drive, FSALLOCATE* info) {
  if (drive != 0 && drive != DRIVE_C) return ERROR_INVALID_DRIVE;
  struct statvfs fs;
  if (searched_fs_) {
    fs = *searched_fs_;
  } else if (statvfs(".", &fs) != 0) {
    return error_from_errno(errno);
  }
  uint64_t fragment = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  info->idFileSystem = static_cast<uint32_t>(fs.f_fsid);
  if (fragment % 512 == 0 || fragment > 0xFFFF) {
    info->cbSector = 512;
    info->cSectorUnit = static_cast<uint32_t>(fragment / 512);
  } else {
    info->cbSector = static_cast<uint16_t>(fragment);
    info->cSectorUnit = 1;
  }
  info->cUnit = fs.f_blocks;
  info->cUnitAvail = fs.f_bavail;
  return NO_ERROR;
}
