#include "search_progress.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<uint64_t> counted{0};

constexpr auto FIRST_NOTE = std::chrono::milliseconds(500);
constexpr auto NEXT_NOTE = std::chrono::milliseconds(250);

}  // namespace

void count_entries_read(uint64_t entries) { counted.fetch_add(entries, std::memory_order_relaxed); }

uint64_t entries_read() { return counted.load(std::memory_order_relaxed); }

ProgressTicker::ProgressTicker(std::function<void(uint64_t)> note) : note_(std::move(note)) {
  counted.store(0, std::memory_order_relaxed);
  if (!note_) return;
  try {
    thread_.emplace([this] {
      std::unique_lock<Mutex> hold(lock_);
      for (auto wait = FIRST_NOTE; !stop_.wait_for(hold, wait, [this] { return stopping_; });
           wait = NEXT_NOTE)
        note_(entries_read());
    });
  } catch (const std::exception&) {
    // A thread the host would not start: the read goes on without notes.
  }
}

ProgressTicker::~ProgressTicker() {
  {
    std::lock_guard<Mutex> hold(lock_);
    stopping_ = true;
  }
  stop_.notify_all();
  thread_.reset();
}
