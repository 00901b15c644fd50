#include "parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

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

}  // namespace
