// The argument taken apart once, by the forms of path of each host.
#include "search_request.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

struct Row {
  const char* argument;
  const char* drive;
  const char* directory;
  const char* subdirectory;
  const char* final_component;
  bool network;
};

void expect_parts(const Row& row, PathForms forms) {
  SearchRequest request = parse_search_request(row.argument, forms);
  EXPECT_EQ(request.drive, row.drive) << row.argument;
  EXPECT_EQ(request.directory, row.directory) << row.argument;
  EXPECT_EQ(request.subdirectory, row.subdirectory) << row.argument;
  EXPECT_EQ(request.final_component, row.final_component) << row.argument;
  EXPECT_EQ(request.network, row.network) << row.argument;
}

TEST(SearchRequest, AnArgumentTakenApartAsEveryHostTakesIt) {
  FakePlatform fake;  // host text is UTF-8
  const Row rows[] = {
      {"", "", "", "", "*.*", false},
      {"C:", "C", "", "", "*.*", false},
      {"c:\\os2\\*.dll", "c", "\\os2\\", "", "*.dll", false},
      {"SUB", "", "", "SUB", "*.*", false},
      {"SUB\\", "", "SUB\\", "", "*.*", false},
      {"D:SUB", "D", "", "SUB", "*.*", false},
      {"..", "", "", "", "..", false},
      {"My Projects/CMakeLists.txt", "", "My Projects/", "", "CMakeLists.txt", false},
      {"/usr/lib/x86_64-linux-gnu", "", "/usr/lib/", "x86_64-linux-gnu", "*.*", false},
      // A colon after the drive is part of the directory.
      {"C:x:\\y", "C", "x:\\", "y", "*.*", false},
      // A first character of more than one byte before ":" is a drive, as it is shown.
      {"\u00e9:x", "\u00e9", "", "x", "*.*", false},
      {"\u00e9\u00e9:x", "", "", "\u00e9\u00e9:x", "*.*", false},
      {"1:", "1", "", "", "*.*", false},
      {"\\\\", "", "\\\\", "", "*.*", false},
  };
  for (const Row& row : rows) expect_parts(row, PathForms::posix);
}

TEST(SearchRequest, WindowsPathsAsWindowsTakesThem) {
  FakePlatform fake;
  const Row rows[] = {
      {"\\\\?\\C:\\windows", "C", "\\", "windows", "*.*", false},
      {"\\\\.\\C:\\windows\\*.exe", "C", "\\windows\\", "", "*.exe", false},
      {"\\\\server\\share\\dir", "", "", "", "*.*", true},
      {"//server/share", "", "", "", "*.*", true},
      {"\\\\?\\UNC\\server\\share", "", "", "", "*.*", true},
      // Trailing spaces and dots are no part of a name.
      {"My Documents ", "", "", "My Documents", "*.*", false},
      {"My Documents.", "", "", "My Documents", "*.*", false},
      {"C:\\My Documents. \\notes.txt. ", "C", "\\My Documents\\", "", "notes.txt", false},
      {"..\\.\\x", "", "..\\.\\", "x", "*.*", false},
      {"*.", "", "", "", "*.", false},  // a pattern keeps its dot
      {"\\", "", "\\", "", "*.*", false},
  };
  for (const Row& row : rows) expect_parts(row, PathForms::windows);
  // On POSIX the same texts are names like any other.
  expect_parts({"\\\\server\\share", "", "\\\\server\\", "share", "*.*", false}, PathForms::posix);
  expect_parts({"My Documents.", "", "", "", "My Documents.", false}, PathForms::posix);
}

TEST(SearchRequest, TheComponentsAWalkTakes) {
  SearchRequest request = parse_search_request("c:sub/x\\\\y", PathForms::posix);
  EXPECT_FALSE(from_root(request.directory));
  EXPECT_EQ(components_of(request.directory), (std::vector<std::string_view>{"sub", "x"}));
  EXPECT_EQ(request.subdirectory, "y");
  request = parse_search_request("\\\\a\\\\b\\", PathForms::posix);
  EXPECT_TRUE(from_root(request.directory));
  EXPECT_EQ(components_of(request.directory), (std::vector<std::string_view>{"a", "b"}));
}

}  // namespace
