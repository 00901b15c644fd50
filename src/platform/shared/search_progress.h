// How far a directory read has come, for a user who waits on a slow file system.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "threads.h"

// Counts entries whose metadata a host's read has just learnt (on any thread).
void count_entries_read(uint64_t entries);
// The entries counted since the search under way began.
uint64_t entries_read();

// While it lives, tells note how many entries have been read: first once half a second has gone
// by, then every quarter of a second, on a thread of its own. Its end (which waits for a note
// being told) is the last of them. An empty note is told nothing. The thread starts only once the
// read is seen to take long (entries counted a tenth of a second after it began), so that the
// many reads that end sooner start none; entries are counted only while one lives.
class ProgressTicker {
 public:
  explicit ProgressTicker(std::function<void(uint64_t)> note);
  ~ProgressTicker();
  ProgressTicker(const ProgressTicker&) = delete;
  ProgressTicker& operator=(const ProgressTicker&) = delete;

  // Starts the thread, where it has not started.
  void start();
  std::chrono::steady_clock::time_point began() const { return began_; }

 private:
  std::function<void(uint64_t)> note_;
  std::chrono::steady_clock::time_point began_;
  Mutex lock_;
  ConditionVariable stop_;
  bool stopping_ = false;
  std::optional<Thread> thread_;  // joined as it goes
};
