#include "threads.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two threads taking turns under one lock, each waking the other: every turn is taken once, in
// order, and the thread has ended (joined) when it goes out of scope.
TEST(Threads, TurnsHandedOverUnderALockAndAThreadJoinedWhenItGoes) {
  constexpr int TURNS = 2000;
  Mutex lock;
  ConditionVariable changed;
  int turn = 0;
  std::vector<int> taken;
  auto take_turns = [&](int parity) {
    for (;;) {
      std::unique_lock<Mutex> hold(lock);
      changed.wait(hold, [&] { return turn >= TURNS || turn % 2 == parity; });
      if (turn >= TURNS) return;
      taken.push_back(turn++);
      changed.notify_all();
    }
  };
  {
    Thread other([&] { take_turns(1); });
    take_turns(0);
  }
  ASSERT_EQ(taken.size(), size_t{TURNS});
  for (int i = 0; i < TURNS; ++i) EXPECT_EQ(taken[i], i);
}

// Threads kept in a vector, as shared work keeps them, each counting under the lock.
TEST(Threads, ManyThreadsMovedIntoPlaceAllRunAndAreJoined) {
  Mutex lock;
  long count = 0;
  {
    std::vector<Thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 10000; ++i) {
          std::lock_guard<Mutex> hold(lock);
          ++count;
        }
      });
  }
  EXPECT_EQ(count, 80000);
}

}  // namespace
