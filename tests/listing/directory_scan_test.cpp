#include "directory_scan.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "search_spec.h"
#include "host.h"
#include "temp_dir.h"

namespace {

std::string name_of(uint32_t i) { return entry_table[i].name_text.data(); }

TEST(DirectoryScan, KindsColoursAndTexts) {
  FakePlatform fake;
  FakeEntry& dir = fake.drives.drives[3].directory({"OS2"});
  dir.children = {
      {"MAKEFILE", 0x00, 1234},  {"README.TXT", 0x20, 999999999},
      {"A.C", 0x01, 5},          {"CONFIG.SYS", 0x06, 1000000000},
      {"HIDDEN", 0x03, 7},       {"SUB", 0x10, 0},
      {"HIDDIR", 0x12, 0},       {"SYSDIR", 0x14, 4096},
      {"X.Y", 0x04, 4294967296},
  };
  uint64_t used = scan_directory("C:\\OS2\\*.*");
  ASSERT_EQ(entry_count, 11u);  // with "." and ".."
  EXPECT_EQ(used, 1234u + 999999999u + 5 + 1000000000u + 7 + 4096 + 4294967296u);

  struct Row {
    const char* name_text;
    uint8_t category, name_attr, size_attr;
    const char* size_text;
  };
  const Row rows[] = {
      {".          ", CAT_DIRECTORY, 0x0F, 0x0F, " <DIR>"},
      {"..         ", CAT_DIRECTORY, 0x0F, 0x0F, " <DIR>"},
      {"MAKEFILE   ", CAT_FILE, 0x0B, 0x02, "     1,234"},
      {"README  .TXT", CAT_FILE, 0x0B, 0x02, "  976,562K"},
      {"A       .C ", CAT_FILE, 0x0B, 0x02, "         5"},
      {"CONFIG  .SYS", CAT_HIDDEN_SYSTEM, 0x0E, 0x02, "  976,562K"},
      {"HIDDEN     ", CAT_HIDDEN_SYSTEM, 0x0E, 0x02, "         7"},
      {"SUB        ", CAT_DIRECTORY, 0x0F, 0x0F, " <DIR>"},
      {"HIDDIR     ", CAT_DIRECTORY, 0x0F, 0x0F, " <DIR>"},
      {"SYSDIR     ", CAT_FILE, 0x0B, 0x02, "     4,096"},
      {"X       .Y ", CAT_HIDDEN_SYSTEM, 0x0E, 0x02, "    4,096M"},
  };
  for (uint32_t i = 0; i < entry_count; ++i) {
    const DirEntry& e = entry_table[i];
    EXPECT_STREQ(e.name_text.data(), rows[i].name_text) << i;
    EXPECT_EQ(e.category, rows[i].category) << rows[i].name_text;
    EXPECT_EQ(e.name_attr, rows[i].name_attr) << rows[i].name_text;
    EXPECT_EQ(e.size_attr, rows[i].size_attr) << rows[i].name_text;
    EXPECT_STREQ(e.size_text.data(), rows[i].size_text) << rows[i].name_text;
    EXPECT_STREQ(e.stamp_text.data(), " 3-07-89  1:07p") << rows[i].name_text;
  }
  EXPECT_EQ(fake.drives.open_searches(), 0);
  EXPECT_EQ(scan_error, NO_ERROR);
}

TEST(DirectoryScan, NothingFoundIsAnEmptyTableAndSaysWhy) {
  FakePlatform fake;
  fake.drives.drives[3].directory({"EMPTY"});
  const std::pair<const char*, uint16_t> specs[] = {{"C:\\EMPTY\\*.TXT", NO_ERROR},
                                                    {"C:\\NOSUCH\\*.*", ERROR_PATH_NOT_FOUND},
                                                    {"Q:\\*.*", ERROR_INVALID_DRIVE}};
  for (const auto& [spec, error] : specs) {
    EXPECT_EQ(scan_directory(spec), 0u) << spec;
    EXPECT_EQ(entry_count, 0u) << spec;
    EXPECT_EQ(scan_error, error) << spec;
  }
  EXPECT_EQ(fake.drives.open_searches(), 0);
}

TEST(DirectoryScan, ReportsADirectoryThatCannotBeRead) {
  FakePlatform fake;
  fake.drives.drives[3].failure = Failure{ERROR_ACCESS_DENIED, {}};
  scan_directory("C:\\*.*");
  EXPECT_EQ(entry_count, 0u);
  EXPECT_EQ(scan_error, ERROR_ACCESS_DENIED);
}

TEST(DirectoryScan, RealDirectoryThroughTheHostDrive) {
  TempDir tmp;
  for (int i = 0; i < 600; ++i) tmp.file("file number " + std::to_string(i) + ".text", i);
  tmp.file("huge.bin", 5LL << 30);
  tmp.file("Small.C", 10);
  WorkingDirectory here(tmp.path());
  std::unique_ptr<Host> host = start_host(0, nullptr);
  std::string argument;
  std::string spec = resolve_search_spec(argument);
  uint64_t used = scan_directory(spec.c_str());
  EXPECT_EQ(entry_count, 604u);
  EXPECT_EQ(used, 599u * 600 / 2 + (5ull << 30) + 10);
  bool saw_huge = false;
  for (uint32_t i = 0; i < entry_count; ++i)
    if (name_of(i) == "HUGE    .BIN") {
      saw_huge = true;
      EXPECT_STREQ(entry_table[i].size_text.data(), "    5,120M");
    }
  EXPECT_TRUE(saw_huge);
  std::string pattern = spec.substr(0, spec.size() - 1) + "C";
  scan_directory(pattern.c_str());
  ASSERT_EQ(entry_count, 1u);
  EXPECT_EQ(name_of(0), "SMALL   .C ");
  host->finish();
}

}  // namespace
