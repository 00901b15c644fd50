#include "search_spec.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "search_request.h"

namespace {

// C: current at \OS2, D: at \WORK.
struct TwoDrives : FakePlatform {
  TwoDrives() {
    drives.drives[3].current = {"OS2"};
    drives.drives[4].current = {"WORK"};
  }
};

// The specification the header shows for an argument, with the host's longest path.
std::string resolve(const std::string& argument, SpecStatus* status = nullptr,
                    size_t longest = 4095) {
  SearchSpec spec = resolve_search_spec(parse_search_request(argument, PathForms::posix), longest);
  if (status) *status = spec.status;
  return spec.text;
}

TEST(SearchSpec, ResolvesTheTable) {
  TwoDrives fake;
  const std::pair<const char*, const char*> rows[] = {
      {"", "C:\\OS2\\*.*"},
      {"D:", "D:\\WORK\\*.*"},
      {"D:\\", "D:\\*.*"},
      {"*.C", "C:\\OS2\\*.C"},
      {"c:\\os2\\*.dll", "C:\\OS2\\*.DLL"},
      {"SUB", "C:\\OS2\\SUB\\*.*"},
      {"SUB\\", "C:SUB\\*.*"},
      {"D:SUB", "D:\\WORK\\SUB\\*.*"},
      {"\\", "C:\\*.*"},
      {"..", "C:\\OS2\\.."},
      {"README", "C:\\OS2\\README\\*.*"},
      // Nothing is cut: the search looks a long name up before it matches it as 8+3.
      {"VERYLONGNAME.TEXT", "C:\\OS2\\VERYLONGNAME.TEXT"},
      {"*", "C:\\OS2\\*\\*.*"},
      {"1:", "1:\\OS2\\*.*"},
      {"FOO.BAR\\", "C:FOO.BAR\\*.*"},
      {"a", "C:\\OS2\\A\\*.*"},
      // Host names of any length, "/" shown as "\\", relative directories kept relative.
      {"/usr/lib", "C:\\USR\\LIB\\*.*"},
      {"/usr/lib/x86_64-linux-gnu", "C:\\USR\\LIB\\X86_64-LINUX-GNU\\*.*"},
      {"/usr/lib/x86_64-linux-gnu/", "C:\\USR\\LIB\\X86_64-LINUX-GNU\\*.*"},
      {"x86_64-linux-gnu", "C:\\OS2\\X86_64-LINUX-GNU\\*.*"},
      {"/home/alice/My Projects", "C:\\HOME\\ALICE\\MY PROJECTS\\*.*"},
      {"my projects", "C:\\OS2\\MY PROJECTS\\*.*"},
      {"My Projects/src", "C:MY PROJECTS\\SRC\\*.*"},
      {"a long one/inner/*.txt", "C:A LONG ONE\\INNER\\*.TXT"},
      {"CMakeLists.txt", "C:\\OS2\\CMAKELISTS.TXT"},
      {"/srv/notes for later.markdown", "C:\\SRV\\NOTES FOR LATER.MARKDOWN"},
      {"D:docs.old/", "D:DOCS.OLD\\*.*"},
      {"c:/os2\\*.dll", "C:\\OS2\\*.DLL"},
  };
  for (const auto& [argument, spec] : rows) EXPECT_EQ(resolve(argument), spec) << argument;
  // The drives are as they were.
  EXPECT_EQ(fake.drives.current_drive_number, 3);
}

TEST(SearchSpec, RootOfTheCurrentDrive) {
  FakePlatform fake;
  EXPECT_EQ(resolve(""), "C:\\*.*");
}

// The search goes a component at a time, so no specification is refused for its length: not
// one longer than the host's longest path, nor one of a current directory deeper than that.
TEST(SearchSpec, LongerThanTheHostsLongestPath) {
  TwoDrives fake;
  SpecStatus status;
  std::string dir(254, 'A');
  EXPECT_EQ(resolve("\\" + dir + "\\*.*", &status, 259), "C:\\" + dir + "\\*.*");
  EXPECT_EQ(status, SpecStatus::ok);
  std::string relative;
  for (int i = 0; i < 16; ++i) relative += std::string(255, 'a') + "/";
  relative.pop_back();                                               // 4,095 bytes
  EXPECT_EQ(resolve(relative, &status, 4095).size(), 2 + 4095 + 4);  // "C:" and "\\*.*"
  EXPECT_EQ(status, SpecStatus::ok);
  fake.drives.drives[3].current.assign(30, std::string(8, 'D'));
  std::string deep = "C:\\";
  for (int i = 0; i < 30; ++i) deep += std::string(8, 'D') + "\\";
  EXPECT_EQ(resolve("", &status, 259), deep + "*.*");
  EXPECT_EQ(status, SpecStatus::ok);
}

TEST(SearchSpec, AnEntryNamedByAFinalComponentWithoutADot) {
  TwoDrives fake;
  const std::pair<const char*, const char*> rows[] = {
      {"README", "C:\\OS2\\README"},
      {"sub/Makefile", "C:SUB\\MAKEFILE"},
      {"D:hosts", "D:\\WORK\\HOSTS"},
  };
  for (const auto& [argument, shown] : rows) {
    SearchSpec spec = named_entry_spec(
        resolve_search_spec(parse_search_request(argument, PathForms::posix), 4095));
    EXPECT_EQ(spec.text, shown) << argument;
    EXPECT_EQ(spec.place, spec.text.substr(0, spec.text.rfind('\\') + 1)) << argument;
  }
}

TEST(SearchSpec, TheDriveSearchesTheArgumentAsTyped) {
  TwoDrives fake;
  const std::pair<const char*, const char*> rows[] = {
      {"", "C:*.*"},
      {"D:", "D:*.*"},
      {"d:\\", "D:\\*.*"},
      {"*.c", "C:*.c"},
      {"c:\\os2\\*.dll", "C:\\os2\\*.dll"},
      {"Sub", "C:Sub\\*.*"},
      {"d:Sub", "D:Sub\\*.*"},
      {"\\", "C:\\*.*"},
      {"..", "C:.."},
      {"/home/alice/My Projects", "C:/home/alice/My Projects\\*.*"},
      {"My Projects/CMakeLists.txt", "C:My Projects/CMakeLists.txt"},
      {"\u0424\u043e\u0442\u043e", "C:\u0424\u043e\u0442\u043e\\*.*"},  // as its own bytes
      // A first character of more than one byte before ":" is a drive, as in the header.
      {"\u00e9:x", "\x82:x\\*.*"},
      {"1:", "1:*.*"},
  };
  for (const auto& [argument, searched] : rows)
    EXPECT_EQ(search_text(parse_search_request(argument, PathForms::posix), 3), searched)
        << argument;
}

// A colon after the drive is part of the directory: "C:x:\\y" searches the directory x:\\y of the
// current directory, the one the header names, never \\y from the root.
TEST(SearchSpec, AColonAfterTheDriveIsPartOfTheDirectory) {
  TwoDrives fake;
  EXPECT_EQ(resolve("C:x:\\y"), "C:X:\\Y\\*.*");
  EXPECT_EQ(search_text(parse_search_request("C:x:\\y", PathForms::posix), 3), "C:x:\\y\\*.*");
}

}  // namespace
