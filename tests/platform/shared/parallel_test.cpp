#include "parallel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "eventually.h"
#include "threads.h"

namespace {

// Every count of parts, odd ones included (a run left without a partner in a merge round),
// and more parts than items: the same order as one sort.
TEST(ParallelSort, AgreesWithOneSortForEveryPartCount) {
  std::mt19937 random(7);
  for (size_t size : {0, 1, 2, 5, 1000, 4099}) {
    // Values with many repeats, told apart by their position.
    std::vector<std::pair<int, uint32_t>> items(size);
    for (size_t i = 0; i < size; ++i)
      items[i] = {static_cast<int>(random() % 50), static_cast<uint32_t>(i)};
    std::vector<std::pair<int, uint32_t>> expected = items;
    std::sort(expected.begin(), expected.end());
    for (size_t parts = 1; parts <= 9; ++parts) {
      std::vector<std::pair<int, uint32_t>> sorted = items;
      sort_in_parts(sorted, parts, std::less<>(),
                    [](auto* first, auto* last) { std::sort(first, last); });
      EXPECT_EQ(sorted, expected) << size << " items in " << parts << " parts";
    }
  }
}

TEST(ParallelFor, VisitsEveryItemOnce) {
  for (size_t count : {0, 1, 511, 513, 100000}) {
    std::vector<std::atomic<int>> visits(count);
    parallel_for(count, 2, [&](size_t first, size_t last) {
      for (size_t i = first; i < last; ++i) ++visits[i];
    });
    EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](const std::atomic<int>& v) {
      return v == 1;
    })) << count;
  }
}

// Threads at work now and the most seen at once.
struct Concurrency {
  std::atomic<unsigned> now{0};
  std::atomic<unsigned> most{0};
  void enter() {
    unsigned n = ++now;
    for (unsigned seen = most; n > seen && !most.compare_exchange_weak(seen, n);) {
    }
  }
  void leave() { --now; }
};

// Parallel work inside parallel work, as the naming inside a search and a sort inside the
// naming: the threads at work together never pass the one budget.
TEST(ParallelBudget, NestedWorkStaysWithinTheBudget) {
  Concurrency seen;
  parallel_tasks(3, [&](size_t) {
    parallel_for(200000, 2, [&](size_t, size_t) {
      seen.enter();
      std::this_thread::yield();
      seen.leave();
    });
  });
  EXPECT_GE(seen.most, 1u);
  EXPECT_LE(seen.most, worker_count());
}

// With no helper to be had every task runs on the calling thread, in order, so a task that
// waits for one numbered before it is never left waiting.
TEST(ParallelBudget, TasksWaitingForEarlierOnesFinishWithNoHelpers) {
  for (unsigned limit : {1u, 2u, 8u}) {
    Mutex lock;
    ConditionVariable done;
    bool produced = false;
    std::atomic<int> consumed{0};
    parallel_tasks(
        4,
        [&](size_t t) {
          std::unique_lock<Mutex> hold(lock);
          if (t == 0) {
            produced = true;
            done.notify_all();
          } else {
            done.wait(hold, [&] { return produced; });
            ++consumed;
          }
        },
        limit);
    EXPECT_EQ(consumed, 3) << limit;
  }
}

// An exception reaches the caller only once every task that began has ended, and the tasks
// not yet begun are not started.
TEST(ParallelBudget, AnExceptionWaitsForTheTasksUnderWay) {
  std::atomic<bool> thrown{false};
  std::atomic<int> running{0};
  std::atomic<int> started{0};
  try {
    parallel_tasks(1000, [&](size_t t) {
      ++started;
      if (t == 0) {
        thrown = true;
        throw std::runtime_error("task 0");
      }
      ++running;
      // Still at work well after the exception was thrown (a sleep: yield does nothing in the
      // C++ library of the Windows build).
      while (!thrown) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      --running;
    });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "task 0");
    EXPECT_EQ(running, 0);
  }
  EXPECT_LT(started, 1000);
}

// Work that waits on the file system may take more threads than the cores, from the same
// budget: while it holds them, work that computes gets none, and all of them come back.
TEST(ParallelBudget, WaitingWorkTakesFromTheSameBudget) {
  using parallel_detail::give_back_helpers;
  using parallel_detail::take_helpers;
  unsigned waiting = take_helpers(1000, MAX_WAITING_THREADS);
  EXPECT_EQ(waiting, MAX_WAITING_THREADS - 1);
  EXPECT_EQ(take_helpers(7, 8), 0u);
  give_back_helpers(waiting);
  unsigned computing = take_helpers(7, 8);
  EXPECT_EQ(computing, 7u);
  EXPECT_EQ(take_helpers(100, MAX_WAITING_THREADS), MAX_WAITING_THREADS - 8);
  give_back_helpers(MAX_WAITING_THREADS - 8);
  give_back_helpers(computing);
}

// The run's threads are started once: work shared out again, as every batch of a read is, finds
// them free and starts none.
TEST(ParallelPool, WorkSharedOutAgainStartsNoThread) {
  auto share = [] {
    parallel_tasks(
        64, [](size_t) { std::this_thread::yield(); }, MAX_WAITING_THREADS);
  };
  share();
  unsigned started = parallel_detail::pool_threads();
  for (int round = 0; round < 200; ++round) share();
  EXPECT_EQ(parallel_detail::pool_threads(), started);
}

// Tasks begun before the caller goes on with its own work, as the readers of a slow file system
// begin beside the read of the names: a task may wait for what the caller does after beginning
// them, with helpers or without, and finish gives back the first exception.
TEST(ParallelPool, TasksUnderWayWaitForTheCallersWork) {
  for (unsigned limit : {1u, 4u}) {
    Mutex lock;
    ConditionVariable done;
    bool produced = false;
    std::atomic<int> consumed{0};
    TasksUnderWay run(
        6,
        [&](size_t t) {
          std::unique_lock<Mutex> hold(lock);
          done.wait(hold, [&] { return produced; });
          ++consumed;
          if (t == 5) throw std::runtime_error("task 5");
        },
        limit);
    {
      std::lock_guard<Mutex> hold(lock);
      produced = true;
      done.notify_all();
    }
    EXPECT_THROW(run.finish(), std::runtime_error) << limit;
    EXPECT_EQ(consumed, 6) << limit;
  }
}

#ifdef __linux__
// The signals each of the process's threads but the first blocks, as its status tells.
std::vector<uint64_t> blocked_by_other_threads() {
  std::vector<uint64_t> masks;
  const std::string own = std::to_string(getpid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == own) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("SigBlk:")) masks.push_back(std::stoull(line.substr(7), nullptr, 16));
  }
  return masks;
}

bool blocks(uint64_t mask, int sig) { return (mask >> (sig - 1)) & 1; }

// The pool's threads leave the signals sent to the process to the program's own thread, which
// holds some back while it writes to the terminal: idle beside it, they would take them there.
// A fault stays with the thread that makes it (a thread just started blocks every signal until
// its own mask is set).
TEST(ParallelPool, ThreadsLeaveSignalsToTheProgramsThread) {
  parallel_tasks(
      64, [](size_t) { std::this_thread::yield(); }, 8);
  ASSERT_GT(parallel_detail::pool_threads(), 0u);
  EXPECT_TRUE(eventually([] {
    std::vector<uint64_t> masks = blocked_by_other_threads();
    return std::none_of(masks.begin(), masks.end(),
                        [](uint64_t mask) { return blocks(mask, SIGSEGV); });
  }));
  std::vector<uint64_t> masks = blocked_by_other_threads();
  EXPECT_FALSE(masks.empty());
  for (uint64_t mask : masks)
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH})
      EXPECT_TRUE(blocks(mask, sig)) << "a pool thread takes signal " << sig;
}
#endif

TEST(Parallel, CoresWithinTheProcessorsAndTheTimeAllowed) {
  struct Row {
    unsigned processors;
    std::optional<double> cpu_limit;
    unsigned cores;
  };
  const Row rows[] = {
      {15, std::nullopt, 15},
      {15, 1.5, 2},
      {15, 1.0, 1},
      {15, 0.5, 1},
      {15, 2.0, 2},
      {1, 4.0, 1},
      {2, 1.5, 2},
      {0, std::nullopt, 1},
      {8, 0.0, 8},
  };
  for (const Row& row : rows)
    EXPECT_EQ(cores_within(row.processors, row.cpu_limit), row.cores)
        << row.processors << " " << row.cpu_limit.value_or(-1);
}

TEST(Parallel, ThreadsWithinTheAddressSpaceAllowed) {
  struct Row {
    std::optional<uint64_t> address_space;
    unsigned threads;
  };
  const Row rows[] = {
      {std::nullopt, std::numeric_limits<unsigned>::max()},
      {uint64_t{256} << 20, 256},
      {uint64_t{16} << 20, 16},
      {uint64_t{1} << 20, 1},
      {0, 1},
  };
  for (const Row& row : rows)
    EXPECT_EQ(threads_within(row.address_space), row.threads)
        << row.address_space.value_or(UINT64_MAX);
}

}  // namespace
