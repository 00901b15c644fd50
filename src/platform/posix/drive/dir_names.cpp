/*
 * Reads a directory's names in one pass, handing them on in batches meanwhile, and afterwards
 * reads the metadata of entries chosen by position. read_dir_names must run first: it leaves the
 * names, their types at the same positions and an open descriptor, which the metadata calls use. A
 * failed call is recorded in names.failure, beside the names read before it.
 */
#include "dir_names.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include "metadata.h"
#include "parallel.h"
#include "search_progress.h"

namespace {

// Names in a batch: the first batch comes soon, and the later ones are large enough that
// handing them over costs little.
constexpr size_t FIRST_BATCH = 512;
constexpr size_t BATCH = 4096;

// Below this many entries one thread reads all the metadata; above it, several share the work.
constexpr size_t PARALLEL_THRESHOLD = 2048;

}  // namespace

// Each result lands at its entry's position in chosen, so threads write separate elements.
std::vector<EntryFacts> DirNames::read_facts(const std::vector<uint32_t>& chosen) {
  std::vector<EntryFacts> facts(chosen.size());
  parallel_for(chosen.size(), PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
    LocalTimes times;
    for (size_t i = first; i < last; ++i)
      facts[i] = read_entry(dir.get(), c_name(chosen[i]), types[chosen[i]], times);
    count_entries_read(last - first);
  });
  return facts;
}

EntryFacts DirNames::dot_facts(bool dot_dot) {
  LocalTimes times;
  return read_entry(dir.get(), dot_dot ? ".." : ".", DT_DIR, times);
}

void read_dir_names(int dir, DirNames& names, const std::function<void(NameBatch&&)>& take) {
  names.dir = Fd(dup(dir));
  int fd = dup(dir);
  if (fd < 0 || !names.dir.valid()) {
    names.failure = failure_of(HostError::from_errno("dup"));
    if (fd >= 0) ::close(fd);
    return;
  }
  // Duplicated descriptors share one position, so this rewinds dir too.
  lseek(fd, 0, SEEK_SET);
  DIR* stream = fdopendir(fd);
  if (!stream) {
    names.failure = failure_of(HostError::from_errno("fdopendir"));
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
    // readdir returns null both at the end and on failure; only errno tells them apart.
    errno = 0;
    struct dirent* entry = readdir(stream);
    if (!entry) {
      if (errno != 0) names.failure = failure_of(HostError::from_errno("readdir"));
      break;
    }
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (!names.names.add(name)) {
      names.failure = failure_of(HostError{"readdir", ENOMEM});
      break;
    }
    names.types.push_back(entry->d_type);
    if (take) {
      batch.add(names.names.c_str(names.size() - 1), entry->d_type);
      // 5000 names go out as 512, 4096 and, after the loop, 392.
      if (batch.size() == (batch.first == 0 ? FIRST_BATCH : BATCH)) hand_over();
    }
  }
  hand_over();
  // Closes fd as well; names.dir stays open for the metadata.
  closedir(stream);
}
