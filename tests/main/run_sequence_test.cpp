#include "run_sequence.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

TEST(RunSequence, RefusesBeforeDrawingAnything) {
  struct Row {
    const char* name;
    std::string argument;
    uint16_t rows;
    const char* message;
  };
  const Row rows[] = {
      {"argument too long", std::string(260, 'A'), 25,
       "corvane: the argument is longer than 259 characters"},
      {"screen too short", "", 3, "corvane: the screen has 3 rows; it needs at least 4"},
      {"specification too long", "\\" + std::string(254, 'A') + "\\*.*", 25,
       "corvane: the search specification would be longer than 259 characters"},
  };
  for (const Row& row : rows) {
    FakePlatform fake;
    fake.display.rows = row.rows;
    fake.install();
    EXPECT_EQ(run_sequence({row.argument}), EXIT_REFUSED) << row.name;
    EXPECT_EQ(fake.system.messages, std::vector<std::string>{row.message}) << row.name;
    EXPECT_EQ(screen_state().draw_count, 0u) << row.name;
    EXPECT_TRUE(fake.drives.searched.empty()) << row.name;
  }
}

TEST(RunSequence, ArgumentsUpToTheLimitWork) {
  FakePlatform fake;
  std::string argument = "\\" + std::string(250, 'A') + "\\*.*";
  EXPECT_EQ(run_sequence({argument}), EXIT_LISTED);
  EXPECT_EQ(fake.drives.searched, std::vector<std::string>{"C:" + argument});
}

TEST(RunSequence, OnlyTheFirstArgumentCounts) {
  FakePlatform fake;
  fake.drives.drives[3].directory({"A"});
  EXPECT_EQ(run_sequence({"a", "b", "c"}), EXIT_LISTED);
  EXPECT_EQ(fake.drives.searched, std::vector<std::string>{"C:\\A\\*.*"});
}

TEST(RunSequence, NarrowScreenBecomesEightyColumns) {
  FakePlatform fake;
  fake.display.cols = 40;
  fake.install();
  EXPECT_EQ(run_sequence({}), EXIT_LISTED);
  EXPECT_EQ(screen_state().cols, 80);
}

TEST(RunSequence, UnreadableDirectoryIsReportedAfterTheListing) {
  FakePlatform fake;
  fake.drives.drives[3].read_error = ERROR_ACCESS_DENIED;
  EXPECT_EQ(run_sequence({"\\SECRET"}), EXIT_REFUSED);
  EXPECT_EQ(fake.system.messages,
            std::vector<std::string>{"corvane: cannot read C:\\SECRET\\: Permission denied"});
  EXPECT_EQ(fake.text()[1].substr(0, 11), "Bytes Used:");
}

TEST(RunSequence, MissingDirectoryOrDriveIsAnEmptyListing) {
  for (const char* argument : {"\\NOSUCH", "Q:\\", "*.XYZ"}) {
    FakePlatform fake;
    EXPECT_EQ(run_sequence({argument}), EXIT_LISTED) << argument;
    EXPECT_TRUE(fake.system.messages.empty()) << argument;
  }
}

}  // namespace
