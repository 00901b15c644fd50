#include "pipelined_read.h"

#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "metadata.h"
#include "parallel.h"
#include "search_progress.h"
#include "threads.h"

namespace {

// A batch of names with the metadata of each, filled in by whichever thread takes its entries.
struct ReadBatch {
  explicit ReadBatch(NameBatch&& batch)
      : names(std::move(batch)),
        first(names.first),
        size(names.size()),
        facts(size),
        unread(size) {}
  NameBatch names;  // let go once every entry is read
  size_t first;     // the position of its first name among the directory's names
  size_t size;
  std::vector<EntryFacts> facts;  // let go once added to the search
  std::atomic<size_t> unread;
  bool whole = false;  // every entry read (guarded by the queue's lock)
};

// Entries of one batch handed out together.
struct Slice {
  ReadBatch* batch;
  size_t first, last;
};

// The batches read so far, their entries handed out a slice at a time while the directory is
// still being read, and their facts added to the search as soon as they and the batches before
// them are read, so that a batch's facts are not held beside the search's own.
class ReadQueue {
 public:
  explicit ReadQueue(ListedSearch& search) : search_(search) {}

  void add(NameBatch&& names) {
    std::lock_guard<Mutex> hold(lock_);
    batches_.emplace_back(std::move(names));
    ready_.notify_all();
  }
  // No batch comes after those added (also when the read ended in an exception).
  void finish() {
    std::lock_guard<Mutex> hold(lock_);
    done_ = true;
    ready_.notify_all();
  }
  // The next entries to read, at most most of them, waiting while the directory is still being
  // read where wait is set; none once every entry is handed out (or every entry read so far).
  std::optional<Slice> next(size_t most, bool wait) {
    std::unique_lock<Mutex> hold(lock_);
    if (wait) ready_.wait(hold, [&] { return batch_ < batches_.size() || done_; });
    if (batch_ == batches_.size()) return std::nullopt;
    ReadBatch& batch = batches_[batch_];
    Slice slice{&batch, position_, std::min(batch.size, position_ + most)};
    position_ = slice.last;
    if (position_ == batch.size) {
      ++batch_;
      position_ = 0;
    }
    return slice;
  }
  // A batch whose every entry is read: it, and each batch after it whose entries are all read
  // where every batch before is, goes into the search, in the names' order.
  void read_whole(ReadBatch& batch) {
    std::lock_guard<Mutex> hold(lock_);
    batch.whole = true;
    for (; added_ < batches_.size() && batches_[added_].whole; ++added_) {
      ReadBatch& next = batches_[added_];
      for (const EntryFacts& facts : next.facts) search_.add(facts);
      next.facts = std::vector<EntryFacts>();
    }
  }

 private:
  ListedSearch& search_;
  size_t added_ = 0;  // the batches added to the search
  Mutex lock_;
  ConditionVariable ready_;
  std::deque<ReadBatch> batches_;  // grows at the back only, so a batch never moves
  size_t batch_ = 0;               // the batch handed out next
  size_t position_ = 0;            // in it
  bool done_ = false;
};

// Entries in a slice: small enough that the last slices keep every thread busy; on a slow file
// system smaller, for the many threads waiting there.
constexpr size_t SLICE = 256;
constexpr size_t SLOW_SLICE = 8;
// The first reads, timed to tell a slow file system: few, so that on one all the others are
// already spread over many threads after a few of its waits.
constexpr size_t PROBE_SLICE = 8;

// A metadata read slower than this on average, where its thread waited, is waiting on the file
// system (tmpfs and a warm local disk answer in one or two microseconds, a network file system in
// a hundred or more): then more reads are kept in flight.
constexpr auto SLOW_READ = std::chrono::microseconds(20);

// Names read that make a directory large: its metadata is read on every core from then on. The
// first batch of names holds this many, so a directory that ends before it is read on one
// thread, which is quicker there than starting others.
constexpr size_t MANY_ENTRIES = 512;

// The times the calling thread has given up the processor to wait; -1 where not counted.
long voluntary_waits() {
#ifdef RUSAGE_THREAD
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) == 0) return usage.ru_nvcsw;
#endif
  return -1;
}

// Reads the metadata of the entries handed out by a read queue. The first slice handed out, of a
// few entries, is timed; where its reads were slow, the thread that read it has more threads read
// the rest alongside.
class MetadataReaders {
 public:
  MetadataReaders(int dir, ReadQueue& queue) : dir_(dir), queue_(queue) {}

  // The work of one thread until every entry is read, and then of every thread it had read
  // alongside.
  void run() {
    read_handed_out(true);
    if (waiting_) waiting_->finish();
  }

  // Reads the entries read so far and not yet handed out, without waiting for more: the work of
  // the read itself between its batches, where there is no other core to do it while the names
  // just read are still in the cache. Once the reads are known to be slow, threads that wait on
  // the file system read them instead, as they arrive, while the read goes on.
  void drain() {
    if (!slow_) read_handed_out(false);
  }

  // Whether the reads timed were waiting on the file system.
  bool slow() const { return slow_; }

 private:
  void read_handed_out(bool wait) {
    // An open directory of its own: threads sharing one contend for its reference count in every
    // call, and a duplicated descriptor shares it.
    int own = openat(dir_, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int dir = own >= 0 ? own : dir_;
    LocalTimes times;
    // Until the first slice is timed, every thread takes slices as small as it is, so that none
    // takes a long one on a slow file system before that is known.
    while (std::optional<Slice> slice = queue_.next(slow_     ? SLOW_SLICE
                                                    : probed_ ? SLICE
                                                              : PROBE_SLICE,
                                                    wait)) {
      bool timed = !timed_.exchange(true);
      long waits = timed ? voluntary_waits() : -1;
      auto start = std::chrono::steady_clock::now();
      read(dir, *slice, times);
      if (!timed) continue;
      auto per_entry = (std::chrono::steady_clock::now() - start) / (slice->last - slice->first);
      if (waits >= 0) {
        long after = voluntary_waits();
        waits = after >= 0 ? after - waits : -1;
      }
      bool slow = waited_on_file_system(per_entry, waits, slice->last - slice->first);
      if (slow) slow_ = true;
      probed_ = true;
      if (!slow) continue;
      if (wait) {
        parallel_tasks(
            MAX_WAITING_THREADS, [&](size_t) { read_handed_out(true); }, MAX_WAITING_THREADS);
      } else {
        waiting_.emplace(
            MAX_WAITING_THREADS, [this](size_t) { read_handed_out(true); }, MAX_WAITING_THREADS);
        break;
      }
    }
    if (own >= 0) ::close(own);
  }

  void read(int dir, const Slice& slice, LocalTimes& times) {
    ReadBatch& batch = *slice.batch;
    for (size_t k = slice.first; k < slice.last; ++k)
      batch.facts[k] = read_entry(dir, batch.names.c_name(k), batch.names.type(k), times);
    count_entries_read(slice.last - slice.first);
    if (batch.unread.fetch_sub(slice.last - slice.first) == slice.last - slice.first) {
      batch.names = NameBatch{};
      queue_.read_whole(batch);
    }
  }

  int dir_;
  ReadQueue& queue_;
  std::atomic<bool> timed_{false};   // the first slice was handed out to be timed
  std::atomic<bool> probed_{false};  // and its time is known
  std::atomic<bool> slow_{false};
  // The threads reading beside the read of the names, on a slow file system with no other core.
  std::optional<TasksUnderWay<std::function<void(size_t)>>> waiting_;
};

}  // namespace

bool waited_on_file_system(std::chrono::nanoseconds per_entry, long waits, size_t reads) {
  if (per_entry <= SLOW_READ) return false;
  return waits < 0 || 2 * static_cast<size_t>(waits) >= reads;
}

void read_every_entry(int dir, PosixListing& names, ListedSearch& search) {
  struct stat st;
  if (fstat(dir, &st) == 0) search.reserve(names_at_most(st) + 2);
  ReadQueue queue(search);
  MetadataReaders readers(dir, queue);
  // The read's own thread reads the metadata between its batches until the names read show that
  // the directory is large: then the other cores join in, reading beside the read until every
  // entry is read. A directory that ends sooner, as most do, is read on this thread alone (or on
  // the threads that wait on a slow file system, should the first reads tell one).
  std::optional<TasksUnderWay<std::function<void(size_t)>>> alongside;
  size_t names_read = 0;
  {
    struct Finish {
      ReadQueue& queue;
      ~Finish() { queue.finish(); }
    };
    Finish finish{queue};
    read_directory(dir, names, [&](NameBatch&& batch) {
      names_read += batch.size();
      queue.add(std::move(batch));
      if (!alongside && names_read >= MANY_ENTRIES && worker_count() > 1 && !readers.slow())
        alongside.emplace(worker_count(), [&](size_t) { readers.run(); });
      if (!alongside) readers.drain();
    });
  }
  if (alongside) {
    // Every name is known now, while metadata is still being read: the short names are worked
    // out beside those reads rather than after them.
    names.short_names();
    alongside->finish();
  } else {
    readers.run();
  }

#ifdef __GLIBC__
  // The read's batches were many small blocks, all freed by now; the allocator keeps such
  // memory for the process unless asked to give it back, and what comes next takes large ones.
  malloc_trim(0);
#endif
}
