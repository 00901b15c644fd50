// The floor for a lister of one directory on several cores: the directory read with getdents64
// in large batches, and each entry's type, size and modification time read with statx on four
// threads, pipelined: the metadata of a batch is read while the next batches are still being
// read. Prints the entry count and byte total.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t BUFFER = 64 * 1024;
constexpr unsigned THREADS = 4;

// The batches read so far, each the raw getdents64 records, handed out one at a time.
struct Batches {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::vector<char>> read;
  size_t handed_out = 0;
  bool done = false;

  // The next batch not yet handed out, waiting while the directory is still being read; null
  // once every batch is handed out.
  const std::vector<char>* next() {
    std::unique_lock<std::mutex> hold(lock);
    ready.wait(hold, [&] { return handed_out < read.size() || done; });
    return handed_out < read.size() ? &read[handed_out++] : nullptr;
  }
};

void stat_batches(int fd, Batches& batches, uint64_t& count, uint64_t& bytes) {
  while (const std::vector<char>* batch = batches.next()) {
    for (size_t pos = 0; pos < batch->size();) {
      // The kernel's records have the layout of the C library's dirent64.
      auto* entry = reinterpret_cast<const struct dirent64*>(batch->data() + pos);
      pos += entry->d_reclen;
      struct statx st;
      if (statx(fd, entry->d_name, AT_STATX_DONT_SYNC, STATX_TYPE | STATX_SIZE | STATX_MTIME,
                &st) == 0) {
        ++count;
        bytes += st.stx_size;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int fd = open(argc > 1 ? argv[1] : ".", O_RDONLY | O_DIRECTORY);
  if (fd < 0) return 1;
  Batches batches;
  uint64_t counts[THREADS] = {}, totals[THREADS] = {};
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < THREADS; ++t)
    workers.emplace_back([&, t] { stat_batches(fd, batches, counts[t], totals[t]); });
  for (;;) {
    std::vector<char> buffer(BUFFER);
    long got = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    buffer.resize(static_cast<size_t>(got));
    std::lock_guard<std::mutex> hold(batches.lock);
    batches.read.push_back(std::move(buffer));
    batches.ready.notify_one();
  }
  {
    std::lock_guard<std::mutex> hold(batches.lock);
    batches.done = true;
  }
  batches.ready.notify_all();
  stat_batches(fd, batches, counts[0], totals[0]);
  for (std::thread& worker : workers) worker.join();
  uint64_t count = 0, bytes = 0;
  for (unsigned t = 0; t < THREADS; ++t) count += counts[t], bytes += totals[t];
  close(fd);
  std::printf("%llu entries, %llu bytes\n", static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(bytes));
  return 0;
}
