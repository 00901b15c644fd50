#include "dir_read.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

#include "metadata.h"
#include "parallel.h"
#include "search_progress.h"

namespace {

// Names in a batch: the first batch comes soon, and the later ones are large enough that
// handing them over costs little.
constexpr size_t FIRST_BATCH = 512;
constexpr size_t BATCH = 4096;

// Below this many entries one thread reads all the metadata; above it, several share the work,
// each claiming this many at a time.
constexpr size_t PARALLEL_THRESHOLD = 2048;
constexpr size_t SLICE = 512;

// The bytes of directory records one read takes.
constexpr size_t RECORDS = 64 * 1024;

}  // namespace

std::vector<EntryFacts> PosixListing::read_facts(const std::vector<uint32_t>& chosen) {
  std::vector<EntryFacts> facts(chosen.size());
  const size_t tasks = chosen.size() < PARALLEL_THRESHOLD
                           ? 1
                           : std::min<size_t>(worker_count(), (chosen.size() + SLICE - 1) / SLICE);
  std::atomic<size_t> claimed{0};
  parallel_tasks(tasks, [&](size_t) {
    // An open directory of its own where several threads read: threads sharing one contend for
    // its reference count in every call, and a duplicated descriptor shares it.
    Fd own(tasks > 1 ? openat(dir.get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
    const int at = own.valid() ? own.get() : dir.get();
    LocalTimes times;
    for (size_t first; (first = claimed.fetch_add(SLICE)) < chosen.size();) {
      size_t last = std::min(chosen.size(), first + SLICE);
      for (size_t i = first; i < last; ++i)
        facts[i] = read_entry(at, c_name(chosen[i]), types[chosen[i]], times);
      count_entries_read(last - first);
    }
  });
  return facts;
}

size_t names_at_most(const struct stat& st) {
  constexpr size_t MOST = size_t{1} << 24;
  size_t bytes = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  return std::min(MOST, bytes / 12);
}

EntryFacts PosixListing::dot_facts(bool dot_dot) {
  LocalTimes times;
  return read_entry(dir.get(), dot_dot ? ".." : ".", DT_DIR, times);
}

void read_directory(int dir, PosixListing& names, const std::function<void(NameBatch&&)>& take) {
  names.dir = Fd(dup(dir));
  if (!names.dir.valid()) {
    names.failure = failure_of(HostError::from_errno("dup"));
    return;
  }
  int own = names.dir.get();
  struct stat st;
  if (fstat(own, &st) == 0) {
    size_t most = names_at_most(st);
    names.names.reserve(most);
    names.types.reserve(most);
  }
  // The records are read from the start, whatever position the descriptor had.
  lseek(own, 0, SEEK_SET);
  NameBatch batch;
  auto hand_over = [&] {
    if (take && batch.size() > 0) take(std::move(batch));
    batch = NameBatch{};
    batch.first = names.size();
  };
  std::unique_ptr<char[]> records = std::make_unique_for_overwrite<char[]>(RECORDS);
  for (;;) {
    long got = syscall(SYS_getdents64, own, records.get(), RECORDS);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) names.failure = failure_of(HostError::from_errno("getdents64"));
    if (got <= 0) break;
    bool full = false;
    for (long at = 0; at < got;) {
      const struct dirent64* record = reinterpret_cast<const struct dirent64*>(records.get() + at);
      at += record->d_reclen;
      // The record ends in the name, its terminating zero and at most seven bytes of padding
      // (the kernel rounds each record to eight bytes), so the zero is in its last eight bytes.
      size_t room = record->d_reclen - offsetof(struct dirent64, d_name);
      size_t skip = room > 8 ? room - 8 : 0;
      std::string_view name(record->d_name, skip + strlen(record->d_name + skip));
      if (name == "." || name == "..") continue;
      if (!names.names.add(name)) {
        names.failure = failure_of(HostError{"getdents64", ENOMEM});
        full = true;
        break;
      }
      names.types.push_back(record->d_type);
      if (take) {
        batch.add(names.names.c_str(names.size() - 1), record->d_type);
        if (batch.size() == (batch.first == 0 ? FIRST_BATCH : BATCH)) hand_over();
      }
    }
    if (full) break;
  }
  hand_over();
}
