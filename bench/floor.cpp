// The floor for a lister of one directory on several cores: the directory read with getdents64
// in large batches, and each entry's type, size and modification time read with statx on several
// threads, pipelined: the metadata of a batch is read while the next batches are still being
// read. Prints the entry count and byte total.
//
//     floor [--threads N] [--uring [--depth D]] [DIRECTORY]
//
// --threads N: the threads that read metadata, the one that reads the directory among them once
// it is done (default: THREADS, or the CPUs the process may use where there are fewer).
// --uring: each thread hands its statx calls to io_uring (IORING_OP_STATX), D at a time
// (default 64), instead of making them itself; where the kernel refuses a ring (containers
// often do) or the program was built without liburing, it says so on standard error and makes
// the calls itself. The kernel makes each of those calls on a worker thread of its own, so they
// cost two to three times the processor time, and are slower on the same cores.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifdef FLOOR_URING
#include <liburing.h>
#endif

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t BUFFER = 64 * 1024;
// The fastest count on a machine of 15 cores at a million entries, on ext4 and on tmpfs: past
// six the directory read sets the pace and each thread more only adds contention in the kernel
// (eight took 4 per cent longer, sixteen a quarter longer, most of all with long names).
constexpr unsigned THREADS = 6;
constexpr unsigned DEPTH = 64;
constexpr size_t CHUNK = 1024;
constexpr unsigned MASK = STATX_TYPE | STATX_SIZE | STATX_MTIME;

// The batches read so far, each the raw getdents64 records, handed out in runs of up to CHUNK
// records, so that a directory of a few batches still keeps every thread busy. A batch stays
// where it is until the end, so names in it can be handed to the kernel by address.
struct Batches {
  struct Run {
    const char* first;
    const char* last;
  };

  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::vector<char>> read;
  std::deque<Run> runs;
  size_t handed_out = 0;
  bool done = false;

  // Keeps a batch the reading thread has read, and cuts it into runs.
  void add(std::vector<char> batch) {
    std::lock_guard<std::mutex> hold(lock);
    const std::vector<char>& kept = read.emplace_back(std::move(batch));
    const char* first = kept.data();
    size_t records = 0;
    for (const char* at = first; at < kept.data() + kept.size();) {
      at += reinterpret_cast<const struct dirent64*>(at)->d_reclen;
      if (++records % CHUNK == 0 || at == kept.data() + kept.size()) {
        runs.push_back({first, at});
        first = at;
      }
    }
    ready.notify_all();
  }

  void finish() {
    {
      std::lock_guard<std::mutex> hold(lock);
      done = true;
    }
    ready.notify_all();
  }

  // The next run not yet handed out, waiting while the directory is still being read; false
  // once every run is handed out.
  bool next(Run& run) {
    std::unique_lock<std::mutex> hold(lock);
    ready.wait(hold, [&] { return handed_out < runs.size() || done; });
    if (handed_out == runs.size()) return false;
    run = runs[handed_out++];
    return true;
  }
};

// What one thread found, on a cache line of its own.
struct alignas(64) Tally {
  uint64_t count = 0;
  uint64_t bytes = 0;
};

// Calls fn with each name of the run; the kernel's records have the layout of the C library's
// dirent64.
template <typename Fn>
void each_name(const Batches::Run& run, Fn fn) {
  for (const char* at = run.first; at < run.last;) {
    auto* entry = reinterpret_cast<const struct dirent64*>(at);
    at += entry->d_reclen;
    fn(entry->d_name);
  }
}

void stat_batches(int fd, Batches& batches, Tally& tally) {
  for (Batches::Run run; batches.next(run);)
    each_name(run, [&](const char* name) {
      struct statx st;
      if (statx(fd, name, AT_STATX_DONT_SYNC, MASK, &st) == 0) {
        ++tally.count;
        tally.bytes += st.stx_size;
      }
    });
}

#ifdef FLOOR_URING
// A ring of this thread's own, with a statx buffer for each request it may have in flight.
class Ring {
 public:
  explicit Ring(unsigned depth) : results_(depth) {
    for (unsigned slot = depth; slot-- > 0;) free_.push_back(slot);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;
  ~Ring() {
    if (ready_) io_uring_queue_exit(&ring_);
  }

  // False where the kernel refuses a ring; errno says why. Completions are taken only when this
  // thread asks for them (a little faster), where the kernel knows how (6.1 on).
  bool open() {
    auto depth = static_cast<unsigned>(results_.size());
    int status =
        io_uring_queue_init(depth, &ring_, IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN);
    if (status == -EINVAL) status = io_uring_queue_init(depth, &ring_, 0);
    if (status < 0) errno = -status;
    return ready_ = status == 0;
  }

  void stat_batches(int fd, Batches& batches, Tally& tally) {
    for (Batches::Run run; batches.next(run);)
      each_name(run, [&](const char* name) {
        if (free_.empty()) reap(tally, 1);
        unsigned slot = free_.back();
        free_.pop_back();
        io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
        io_uring_prep_statx(sqe, fd, name, AT_STATX_DONT_SYNC, MASK, &results_[slot]);
        io_uring_sqe_set_data64(sqe, slot);
      });
    while (free_.size() < results_.size()) reap(tally, 1);
  }

 private:
  // Submits what is queued, waits for at least wanted completions and takes every one there is.
  void reap(Tally& tally, unsigned wanted) {
    io_uring_submit_and_wait(&ring_, wanted);
    io_uring_cqe* cqe;
    unsigned seen = 0, head;
    io_uring_for_each_cqe(&ring_, head, cqe) {
      auto slot = static_cast<unsigned>(io_uring_cqe_get_data64(cqe));
      if (cqe->res == 0) {
        ++tally.count;
        tally.bytes += results_[slot].stx_size;
      }
      free_.push_back(slot);
      ++seen;
    }
    io_uring_cq_advance(&ring_, seen);
  }

  io_uring ring_{};
  bool ready_ = false;
  std::vector<struct statx> results_;
  std::vector<unsigned> free_;
};
#endif

// Reads the metadata of every batch on this thread, through a ring when one is wanted and the
// kernel gives one.
void read_metadata(int fd, Batches& batches, Tally& tally, bool uring, unsigned depth) {
#ifdef FLOOR_URING
  if (uring) {
    Ring ring(depth);
    if (ring.open()) return ring.stat_batches(fd, batches, tally);
    static std::once_flag told;
    std::call_once(told, [] {
      std::fprintf(stderr, "floor: io_uring refused (%s); plain statx\n", std::strerror(errno));
    });
  }
#else
  (void)depth;
  if (uring) {
    static std::once_flag told;
    std::call_once(told,
                   [] { std::fprintf(stderr, "floor: built without liburing; plain statx\n"); });
  }
#endif
  stat_batches(fd, batches, tally);
}

unsigned default_threads() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return THREADS;
  auto usable = static_cast<unsigned>(CPU_COUNT(&set));
  return usable < THREADS ? usable : THREADS;
}

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: floor [--threads N] [--uring [--depth D]] [DIRECTORY]\n");
  std::exit(2);
}

unsigned positive(const char* text) {
  char* end;
  unsigned long value = text ? std::strtoul(text, &end, 10) : 0;
  if (!text || *end || value == 0 || value > 4096) usage();
  return static_cast<unsigned>(value);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = default_threads(), depth = DEPTH;
  bool uring = false;
  const char* path = ".";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0)
      threads = positive(argv[++i]);
    else if (std::strcmp(argv[i], "--depth") == 0)
      depth = positive(argv[++i]);
    else if (std::strcmp(argv[i], "--uring") == 0)
      uring = true;
    else if (argv[i][0] == '-' || i != argc - 1)
      usage();
    else
      path = argv[i];
  }
  int fd = open(path, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return 1;
  Batches batches;
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t)
    workers.emplace_back([&, t] { read_metadata(fd, batches, tallies[t], uring, depth); });
  for (;;) {
    std::vector<char> buffer(BUFFER);
    long got = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    buffer.resize(static_cast<size_t>(got));
    batches.add(std::move(buffer));
  }
  batches.finish();
  read_metadata(fd, batches, tallies[0], uring, depth);
  for (std::thread& worker : workers) worker.join();
  uint64_t count = 0, bytes = 0;
  for (const Tally& tally : tallies) count += tally.count, bytes += tally.bytes;
  close(fd);
  std::printf("%llu entries, %llu bytes\n", static_cast<unsigned long long>(count),
              static_cast<unsigned long long>(bytes));
  return 0;
}
