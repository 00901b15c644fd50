#include "search_progress.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<uint64_t> counted{0};
// The ticker of the search under way whose thread has not started.
std::atomic<ProgressTicker*> waiting_ticker{nullptr};

constexpr auto FIRST_NOTE = std::chrono::milliseconds(500);
constexpr auto NEXT_NOTE = std::chrono::milliseconds(250);
// A read still counting entries this long after it began is one a user may wait on.
constexpr auto TAKES_LONG = std::chrono::milliseconds(100);

}  // namespace

void count_entries_read(uint64_t entries) {
  counted.fetch_add(entries, std::memory_order_relaxed);
  if (waiting_ticker.load(std::memory_order_relaxed)) {
    ProgressTicker* ticker = waiting_ticker.load(std::memory_order_acquire);
    if (ticker && std::chrono::steady_clock::now() - ticker->began() >= TAKES_LONG &&
        waiting_ticker.compare_exchange_strong(ticker, nullptr))
      ticker->start();
  }
}

uint64_t entries_read() { return counted.load(std::memory_order_relaxed); }

ProgressTicker::ProgressTicker(std::function<void(uint64_t)> note)
    : note_(std::move(note)), began_(std::chrono::steady_clock::now()) {
  counted.store(0, std::memory_order_relaxed);
  if (note_) waiting_ticker.store(this, std::memory_order_release);
}

void ProgressTicker::start() {
  std::lock_guard<Mutex> hold(lock_);
  if (thread_ || stopping_) return;
  try {
    thread_.emplace([this] {
      std::unique_lock<Mutex> held(lock_);
      auto first = FIRST_NOTE - (std::chrono::steady_clock::now() - began_);
      for (auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first);
           !stop_.wait_for(held, wait, [this] { return stopping_; }); wait = NEXT_NOTE)
        note_(entries_read());
    });
  } catch (const std::exception&) {
    // A thread the host would not start: the read goes on without notes.
  }
}

ProgressTicker::~ProgressTicker() {
  // Every read that counts has ended by now: none starts the thread after this.
  ProgressTicker* self = this;
  waiting_ticker.compare_exchange_strong(self, nullptr);
  {
    std::lock_guard<Mutex> hold(lock_);
    stopping_ = true;
  }
  stop_.notify_all();
  thread_.reset();
}
