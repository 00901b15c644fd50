/*
 * Lists an open directory through a duplicated descriptor, storing names and d_type bytes at
 * matching positions, and can hand the names on in batches while the read goes on. A failure is
 * recorded in names.error beside whatever was read before it. The cache keys these lists by device
 * and inode, so two descriptors of one directory share a list.
 */
#include "dir_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Names in a batch: the first batch comes soon, and the later ones are large enough that
// handing them over costs little.
constexpr size_t FIRST_BATCH = 512;
constexpr size_t BATCH = 4096;

std::optional<std::pair<dev_t, ino_t>> identity(int dir) {
  struct stat st;
  if (fstat(dir, &st) != 0) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

DirNames read_dir_names(int dir) {
  DirNames names;
  read_dir_names(dir, names);
  return names;
}

void read_dir_names(int dir, DirNames& names, const std::function<void(NameBatch&&)>& take) {
  int fd = dup(dir);
  if (fd < 0) {
    names.error = HostError::from_errno("dup");
    return;
  }
  // A duplicate shares its file offset with dir, which an earlier read may have left at the end;
  // without the rewind the listing could come out empty.
  lseek(fd, 0, SEEK_SET);
  DIR* stream = fdopendir(fd);
  if (!stream) {
    names.error = HostError::from_errno("fdopendir");
    ::close(fd);
    return;
  }
  NameBatch batch;
  auto hand_over = [&] {
    if (take && batch.size() > 0) take(std::move(batch));
    batch = NameBatch{};
    batch.first = names.size();
  };
  for (;;) {
    // readdir returns null both at the end and on failure; errno, cleared beforehand, tells them
    // apart.
    errno = 0;
    struct dirent* entry = readdir(stream);
    if (!entry) {
      if (errno != 0) names.error = HostError::from_errno("readdir");
      break;
    }
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (!names.names.add(name)) {
      names.error = HostError{"readdir", ENOMEM};
      break;
    }
    names.types.push_back(entry->d_type);
    if (take) {
      batch.add(names.names.c_str(names.size() - 1), entry->d_type);
      // For 5000 names the batches hold 512, 4096 and 392, the last handed over after the loop.
      if (batch.size() == (batch.first == 0 ? FIRST_BATCH : BATCH)) hand_over();
    }
  }
  hand_over();
  closedir(stream);
}

std::shared_ptr<DirNames> NameCache::names_of(int dir) {
  std::optional<std::pair<dev_t, ino_t>> id = identity(dir);
  if (!id) return std::make_shared<DirNames>(read_dir_names(dir));
  std::shared_ptr<DirNames>& slot = read_[*id];
  if (!slot) slot = std::make_shared<DirNames>(read_dir_names(dir));
  return slot;
}

std::shared_ptr<DirNames> NameCache::take(int dir) {
  std::optional<std::pair<dev_t, ino_t>> id = identity(dir);
  if (!id) return nullptr;
  auto found = read_.find(*id);
  if (found == read_.end()) return nullptr;
  std::shared_ptr<DirNames> names = std::move(found->second);
  read_.erase(found);
  return names;
}
