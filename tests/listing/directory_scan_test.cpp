// The directory scan on the fake platform: the entry table, its texts and colours, and what
// a search that finds nothing leaves.
#include "directory_scan.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fake_platform.h"
#include "search_request.h"

namespace {

TEST(DirectoryScan, KindsColoursAndTexts) {
  FakePlatform fake;
  FakeEntry& dir = fake.drives.drives[3].directory({"OS2"});
  dir.children = {
      {"MAKEFILE", 0x00, 1234},  {"README.TXT", 0x20, 999999999},
      {"A.C", 0x01, 5},          {"CONFIG.SYS", 0x06, 1000000000},
      {"HIDDEN", 0x03, 7},       {"SUB", 0x10, 0},
      {"HIDDIR", 0x12, 0},       {"SYSDIR", 0x14, 4096},
      {"X.Y", 0x04, 4294967296}, {"BIN", 0x16, 4096},
  };
  ScanResult scan = scan_directory(parse_search_request("C:\\OS2\\*.*", PathForms::posix));
  uint64_t used = scan.bytes_used;
  ASSERT_EQ(entry_count, 12u);  // with "." and ".."
  EXPECT_EQ(used, 1234u + 999999999u + 5 + 1000000000u + 7 + 4294967296u);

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
      // The directory bit makes a directory whatever else the entry carries.
      {"SYSDIR     ", CAT_DIRECTORY, 0x0F, 0x0F, " <DIR>"},
      {"X       .Y ", CAT_HIDDEN_SYSTEM, 0x0E, 0x02, "    4,096M"},
      {"BIN        ", CAT_DIRECTORY, 0x0F, 0x0F, " <DIR>"},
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
  EXPECT_EQ(scan.failure.code, NO_ERROR);
}

// More entries than one call of the search hands over: every one, in search order, across the
// calls' edges.
TEST(DirectoryScan, EveryEntryAcrossTheSearchsBuffers) {
  FakePlatform fake;
  FakeEntry& dir = fake.drives.drives[3].directory({"MANY"});
  constexpr uint32_t COUNT = 3000;
  for (uint32_t i = 0; i < COUNT; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05u.DAT", i);
    dir.children.push_back(FakeEntry(name, 0, i));
  }
  ScanResult scan = scan_directory(parse_search_request("C:\\MANY\\*.*", PathForms::posix));
  ASSERT_EQ(entry_count, COUNT + 2);
  EXPECT_EQ(scan.bytes_used, uint64_t{COUNT} * (COUNT - 1) / 2);
  for (uint32_t i = 0; i < COUNT; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "F%05u  .DAT", i);
    ASSERT_STREQ(entry_table[i + 2].name_text.data(), text) << i;
  }
  EXPECT_EQ(fake.drives.open_searches(), 0);
}

TEST(DirectoryScan, NothingFoundIsAnEmptyTableAndSaysWhy) {
  FakePlatform fake;
  fake.drives.drives[3].directory({"EMPTY"});
  const std::pair<const char*, uint16_t> specs[] = {{"C:\\EMPTY\\*.TXT", NO_ERROR},
                                                    {"C:\\NOSUCH\\*.*", ERROR_PATH_NOT_FOUND},
                                                    {"Q:\\*.*", ERROR_INVALID_DRIVE}};
  for (const auto& [spec, error] : specs) {
    ScanResult scan = scan_directory(parse_search_request(spec, PathForms::posix));
    EXPECT_EQ(scan.bytes_used, 0u) << spec;
    EXPECT_EQ(entry_count, 0u) << spec;
    EXPECT_EQ(scan.failure.code, error) << spec;
  }
  EXPECT_EQ(fake.drives.open_searches(), 0);
}

TEST(DirectoryScan, ReportsADirectoryThatCannotBeRead) {
  FakePlatform fake;
  fake.drives.drives[3].failure = Failure{ERROR_ACCESS_DENIED};
  ScanResult scan = scan_directory(parse_search_request("C:\\*.*", PathForms::posix));
  EXPECT_EQ(entry_count, 0u);
  EXPECT_EQ(scan.failure.code, ERROR_ACCESS_DENIED);
}

}  // namespace
