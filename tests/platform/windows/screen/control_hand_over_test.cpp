// The console handed over to Ctrl+C's handler or back to the program, never to both.
#include "control_hand_over.h"

#include <gtest/gtest.h>

#include <optional>

#include "threads.h"

namespace {

TEST(WindowsControlHandOver, TheConsoleGoesToOneThreadOnly) {
  struct Parts {
    int id = 0;
  };
  {
    HandOver<Parts> ended_by_control_c;
    ended_by_control_c.offer(Parts{7});
    std::optional<Parts> taken = ended_by_control_c.take_for_handler();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, 7);
    EXPECT_FALSE(ended_by_control_c.take_back());  // the program must leave the parts alone
  }
  {
    HandOver<Parts> ended_by_itself;
    ended_by_itself.offer(Parts{7});
    EXPECT_TRUE(ended_by_itself.take_back());
    EXPECT_FALSE(ended_by_itself.take_for_handler());  // the handler has nothing to give back
  }
  // Ctrl+C while the program ends: whichever comes first has the parts, the other knows it.
  for (int round = 0; round < 200; ++round) {
    HandOver<Parts> race;
    race.offer(Parts{round});
    std::optional<Parts> handler;
    bool program = false;
    {
      Thread control_c([&] { handler = race.take_for_handler(); });
      program = race.take_back();
    }
    EXPECT_NE(handler.has_value(), program) << round;
  }
}

}  // namespace
