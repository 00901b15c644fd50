// The directory scan through the POSIX host's drive, on a real directory.
#include <gtest/gtest.h>

#include <memory>

#include "directory_scan.h"
#include "host.h"
#include "search_request.h"
#include "temp_dir.h"

namespace {

std::string name_of(uint32_t i) { return entry_table[i].name_text.data(); }

TEST(DirectoryScan, RealDirectoryThroughTheHostDrive) {
  TempDir tmp;
  for (int i = 0; i < 600; ++i) tmp.file("file number " + std::to_string(i) + ".text", i);
  tmp.file("huge.bin", 5LL << 30);
  tmp.file("Small.C", 10);
  WorkingDirectory here(tmp.path());
  std::unique_ptr<Host> host = start_host(0, nullptr);
  uint64_t used = scan_directory(parse_search_request("", PathForms::posix)).bytes_used;
  EXPECT_EQ(entry_count, 604u);
  EXPECT_EQ(used, 599u * 600 / 2 + (5ull << 30) + 10);
  bool saw_huge = false;
  for (uint32_t i = 0; i < entry_count; ++i)
    if (name_of(i) == "HUGE    .BIN") {
      saw_huge = true;
      EXPECT_STREQ(entry_table[i].size_text.data(), "    5,120M");
    }
  EXPECT_TRUE(saw_huge);
  scan_directory(parse_search_request("*.C", PathForms::posix));
  ASSERT_EQ(entry_count, 1u);
  EXPECT_EQ(name_of(0), "SMALL   .C ");
  host->finish();
}

}  // namespace
