#include "directory_search.h"

#include <dirent.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cp437.h"
#include "metadata.h"
#include "parallel.h"
#include "short_names.h"
#include "short_pattern.h"

namespace {

// Where a search's list of chosen entries stands for "." and "..".
constexpr uint32_t DOT_INDEX = 0xFFFFFFFE;
constexpr uint32_t DOT_DOT_INDEX = 0xFFFFFFFF;

// Below this many entries one thread reads all the metadata; above it, several share the work.
constexpr size_t PARALLEL_THRESHOLD = 2048;

// The entry a final component names by its host name, where it names one that way.
std::optional<size_t> named_entry(const DirNames& names, std::string_view component) {
  if (!is_host_name_lookup(component)) return std::nullopt;
  for (size_t i = 0; i < names.size(); ++i)
    if (names.name(i) == component) return i;
  return find_ignoring_case(names, component);
}

bool matches_everything(const ShortPattern& pattern) {
  return pattern.special == ShortPattern::Special::none &&
         std::all_of(pattern.fields.begin(), pattern.fields.end(), [](char c) { return c == '?'; });
}

// The local times of the times seen last, so that the many entries of a directory written in
// the same second cost one conversion (the C library converts one time at a time, under a lock).
class LocalTimes {
 public:
  PackedTime of(int64_t t) {
    Slot& slot = slots_[static_cast<uint64_t>(t) % slots_.size()];
    if (!slot.used || slot.time != t) slot = Slot{t, pack_host_time(static_cast<time_t>(t)), true};
    return slot.packed;
  }

 private:
  struct Slot {
    int64_t time = 0;
    PackedTime packed{};
    bool used = false;
  };
  std::array<Slot, 256> slots_{};
};

class HostSearch : public DirectorySearch {
 public:
  explicit HostSearch(uint16_t attr) : attr_(attr) {}

  // Reads the metadata of every chosen entry; the results land by position, so the order does
  // not depend on how the work was shared out. The local times are worked out afterwards on the
  // calling thread: the C library converts one time at a time under a lock, so threads sharing
  // that work only wait for each other.
  void read_all(int dir, const DirNames& names, const std::vector<uint32_t>& chosen) {
    const size_t n = chosen.size();
    kinds_.assign(n, 0);
    sizes_.assign(n, 0);
    std::vector<int64_t> mtimes(n);
    parallel_for(n, PARALLEL_THRESHOLD, [&](size_t first, size_t last) {
      for (size_t i = first; i < last; ++i) {
        uint32_t index = chosen[i];
        bool dots = index == DOT_INDEX || index == DOT_DOT_INDEX;
        const char* host = index == DOT_INDEX       ? "."
                           : index == DOT_DOT_INDEX ? ".."
                                                    : names.c_name(index);
        uint8_t type = dots ? static_cast<uint8_t>(DT_DIR) : names.types[index];
        read_meta(dir, host, type, &kinds_[i], &sizes_[i], &mtimes[i]);
      }
    });
    stamps_.resize(n);
    LocalTimes times;
    for (size_t i = 0; i < n; ++i) stamps_[i] = times.of(mtimes[i]);
    for (uint8_t kind : kinds_)
      if (kind & EntryMeta::UNREADABLE) error_ = ERROR_ACCESS_DENIED;
  }

  // Takes the short names of the chosen entries.
  void name(const std::vector<ShortName>& shorts, const std::vector<uint32_t>& chosen) {
    ShortName dot, dot_dot;
    dot.text[0] = dot_dot.text[0] = dot_dot.text[1] = '.';
    names_.reserve(chosen.size());
    for (uint32_t index : chosen)
      names_.push_back(index == DOT_INDEX ? dot : index == DOT_DOT_INDEX ? dot_dot : shorts[index]);
  }

  void set_read_error(uint16_t error) { error_ = error; }

  // Adds one entry's metadata, in the host's order.
  void add(uint8_t kind, uint64_t size, PackedTime stamp) {
    kinds_.push_back(kind);
    sizes_.push_back(size);
    stamps_.push_back(stamp);
    if (kind & EntryMeta::UNREADABLE) error_ = ERROR_ACCESS_DENIED;
  }
  void reserve(size_t entries) {
    kinds_.reserve(entries);
    sizes_.reserve(entries);
    stamps_.reserve(entries);
  }

  std::optional<FoundEntry> next() override {
    while (next_ < names_.size()) {
      size_t i = next_++;
      uint8_t kind = kinds_[i];
      if (kind & EntryMeta::GONE) continue;
      uint16_t attr = 0;
      if (kind & EntryMeta::DIRECTORY) attr |= FILE_DIRECTORY;
      if (kind & EntryMeta::SYSTEM) attr |= FILE_SYSTEM;
      if (kind & EntryMeta::HIDDEN) attr |= FILE_HIDDEN;
      if ((attr & ~attr_ & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) != 0) continue;
      return FoundEntry{names_[i].view(), attr, sizes_[i], stamps_[i].date, stamps_[i].time};
    }
    return std::nullopt;
  }

  uint16_t read_error() const override { return error_; }

 private:
  uint16_t attr_;
  std::vector<ShortName> names_;  // of the chosen entries, in the host's order
  std::vector<uint8_t> kinds_;    // EntryMeta bits
  std::vector<uint64_t> sizes_;
  std::vector<PackedTime> stamps_;
  size_t next_ = 0;
  uint16_t error_ = NO_ERROR;
};

// A batch of names with the metadata of each, filled in by whichever thread takes its entries.
struct ReadBatch {
  explicit ReadBatch(NameBatch&& batch)
      : names(std::move(batch)),
        first(names.first),
        size(names.size()),
        kinds(size),
        sizes(size),
        stamps(size),
        unread(size) {}
  NameBatch names;  // let go once every entry is read
  size_t first;     // the position of its first name among the directory's names
  size_t size;
  std::vector<uint8_t> kinds;
  std::vector<uint64_t> sizes;
  std::vector<PackedTime> stamps;
  std::atomic<size_t> unread;
};

// Entries of one batch handed out together.
struct Slice {
  ReadBatch* batch;
  size_t first, last;
};

// The batches read so far, their entries handed out a slice at a time while the directory is
// still being read.
class ReadQueue {
 public:
  void add(NameBatch&& names) {
    std::lock_guard<std::mutex> hold(lock_);
    batches_.emplace_back(std::move(names));
    ready_.notify_all();
  }
  // No batch comes after those added (also when the read ended in an exception).
  void finish() {
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
    ready_.notify_all();
  }
  // The next entries to read, at most most of them, waiting while the directory is still being
  // read where wait is set; none once every entry is handed out (or every entry read so far).
  std::optional<Slice> next(size_t most, bool wait) {
    std::unique_lock<std::mutex> hold(lock_);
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
  // Every batch, once the read and the work on it are over.
  std::deque<ReadBatch>& batches() { return batches_; }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<ReadBatch> batches_;  // grows at the back only, so a batch never moves
  size_t batch_ = 0;               // the batch handed out next
  size_t position_ = 0;            // in it
  bool done_ = false;
};

// Entries in a slice: small enough that the last slices keep every thread busy; on a slow file
// system smaller, for the many threads waiting there.
constexpr size_t SLICE = 256;
constexpr size_t SLOW_SLICE = 8;

// A metadata read slower than this on average is waiting on the file system rather than the
// processor (tmpfs and a warm local disk answer in one or two microseconds, a network file
// system in a hundred or more): then more reads are kept in flight.
constexpr auto SLOW_READ = std::chrono::microseconds(20);

// Reads the metadata of the entries handed out by a read queue. The first slice handed out is
// timed; where its reads were slow, the thread that read it starts more threads to read the
// rest alongside.
class MetadataReaders {
 public:
  MetadataReaders(int dir, ReadQueue& queue) : dir_(dir), queue_(queue) {}

  // The work of one thread until every entry is read.
  void run() { read_handed_out(true); }

  // Reads the entries read so far and not yet handed out, without waiting for more: the work of
  // the read itself between its batches, where there is no other core to do it while the names
  // just read are still in the cache.
  void drain() {
    if (slow_)
      spread(false);
    else
      read_handed_out(false);
  }

 private:
  void read_handed_out(bool wait) {
    // A descriptor of its own: threads sharing one contend for its reference count in every call.
    int own = dup(dir_);
    int dir = own >= 0 ? own : dir_;
    LocalTimes times;
    while (std::optional<Slice> slice = queue_.next(slow_ ? SLOW_SLICE : SLICE, wait)) {
      bool timed = !timed_.exchange(true);
      auto start = std::chrono::steady_clock::now();
      read(dir, *slice, times);
      if (timed &&
          (std::chrono::steady_clock::now() - start) / (slice->last - slice->first) > SLOW_READ) {
        slow_ = true;
        spread(wait);
      }
    }
    if (own >= 0) ::close(own);
  }

  // Reads what is handed out on as many threads as may wait on the file system at once.
  void spread(bool wait) {
    parallel_tasks(
        MAX_WAITING_THREADS, [&](size_t) { read_handed_out(wait); }, MAX_WAITING_THREADS);
  }

  static void read(int dir, const Slice& slice, LocalTimes& times) {
    ReadBatch& batch = *slice.batch;
    for (size_t k = slice.first; k < slice.last; ++k) {
      int64_t mtime = 0;
      read_meta(dir, batch.names.c_name(k), batch.names.type(k), &batch.kinds[k], &batch.sizes[k],
                &mtime);
      batch.stamps[k] = times.of(mtime);
    }
    if (batch.unread.fetch_sub(slice.last - slice.first) == slice.last - slice.first)
      batch.names = NameBatch{};
  }

  int dir_;
  ReadQueue& queue_;
  std::atomic<bool> timed_{false};
  std::atomic<bool> slow_{false};
};

}  // namespace

bool selects_every_entry(std::string_view final_component) {
  return matches_everything(compile_pattern(exact_cp437(final_component)));
}

std::unique_ptr<DirectorySearch> search_while_reading(int dir, DirNames& names, uint16_t attr,
                                                      bool with_dots) {
  auto search = std::make_unique<HostSearch>(attr);
  ReadQueue queue;
  MetadataReaders readers(dir, queue);
  const bool alone = worker_count() == 1;
  // The read first: the other tasks wait only for it.
  parallel_tasks(worker_count(), [&](size_t task) {
    if (task == 0) {
      struct Finish {
        ReadQueue& queue;
        ~Finish() { queue.finish(); }
      } finish{queue};
      names = read_dir_names(dir, [&](NameBatch&& batch) {
        queue.add(std::move(batch));
        if (alone) readers.drain();
      });
    } else {
      readers.run();
    }
  });
  // Any slices the tasks left (with no helper to be had, the read came first and took them all).
  readers.run();

  std::vector<uint32_t> chosen;
  search->reserve(names.size() + 2);
  LocalTimes times;
  for (uint32_t dots : {DOT_INDEX, DOT_DOT_INDEX}) {
    if (!with_dots) break;
    uint8_t kind = 0;
    uint64_t size = 0;
    int64_t mtime = 0;
    read_meta(dir, dots == DOT_INDEX ? "." : "..", DT_DIR, &kind, &size, &mtime);
    search->add(kind, size, times.of(mtime));
    chosen.push_back(dots);
  }
  std::deque<ReadBatch>& batches = queue.batches();
  for (; !batches.empty(); batches.pop_front()) {
    const ReadBatch& batch = batches.front();
    for (size_t k = 0; k < batch.size; ++k) {
      search->add(batch.kinds[k], batch.sizes[k], batch.stamps[k]);
      chosen.push_back(static_cast<uint32_t>(batch.first + k));
    }
  }
#ifdef __GLIBC__
  // The read's batches were many small blocks, all freed by now; the allocator keeps such
  // memory for the process unless asked to give it back, and what comes next takes large ones.
  malloc_trim(0);
#endif
  search->name(names.short_names(), chosen);
  if (names.error) search->set_read_error(service_code(*names.error));
  return search;
}

std::unique_ptr<DirectorySearch> search_directory(int dir, DirNames& names,
                                                  std::string_view final_component, uint16_t attr,
                                                  bool with_dots) {
  auto search = std::make_unique<HostSearch>(attr);
  std::vector<uint32_t> chosen;
  if (std::optional<size_t> one = named_entry(names, final_component)) {
    chosen.push_back(static_cast<uint32_t>(*one));
  } else {
    ShortPattern pattern = compile_pattern(exact_cp437(final_component));
    // A pattern that matches every name needs no short name to choose the entries.
    bool everything = matches_everything(pattern);
    if (with_dots && matches(pattern, ".")) chosen.push_back(DOT_INDEX);
    if (with_dots && matches(pattern, "..")) chosen.push_back(DOT_DOT_INDEX);
    for (size_t i = 0; i < names.size(); ++i)
      if (everything || matches(pattern, names.short_names()[i].view()))
        chosen.push_back(static_cast<uint32_t>(i));
  }
  // The metadata is read while the short names are worked out, where they are still to be.
  if (names.shorts) {
    search->read_all(dir, names, chosen);
  } else {
    parallel_tasks(2, [&](size_t task) {
      if (task == 0)
        search->read_all(dir, names, chosen);
      else
        names.short_names();
    });
  }
  search->name(names.short_names(), chosen);
  if (names.error) search->set_read_error(service_code(*names.error));
  return search;
}
