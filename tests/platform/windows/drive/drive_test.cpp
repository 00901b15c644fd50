// The Windows drive on directories the tests make: real attribute bits, real drive letters,
// each drive's own current directory.
#include "drive.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "dir_read.h"
#include "fake_platform.h"
#include "host_text.h"
#include "long_paths.h"
#include "search_request.h"
#include "shell_quote.h"
#include "short_names.h"
#include "windows_fixture.h"

namespace {

std::string cp437_path(const std::wstring& path) {
  std::string text;
  for (wchar_t c : path) text += static_cast<char>(c);  // the fixtures' paths are ASCII
  return text;
}

// Every entry a search finds: its name and attribute bits.
std::map<std::string, uint16_t> listing(WindowsDrives& drives, const std::string& spec,
                                        uint16_t attr = FILE_HIDDEN | FILE_SYSTEM |
                                                        FILE_DIRECTORY) {
  Answer<std::unique_ptr<DirectorySearch>> found =
      drives.find(parse_search_request(spec, PathForms::windows), attr);
  EXPECT_EQ(found.error(), NO_ERROR) << spec;
  std::map<std::string, uint16_t> entries;
  if (!found.value()) return entries;
  while (std::optional<FoundEntry> entry = found.value()->next())
    entries[std::string(entry->name)] = entry->attr;
  return entries;
}

TEST(WindowsDrive, AttributesFromTheEntriesOwnBits) {
  WindowsTempDir tmp;
  tmp.file(L"PLAIN.TXT", 10);
  tmp.file(L"HIDDEN.TXT");
  tmp.set_attributes(L"HIDDEN.TXT", FILE_ATTRIBUTE_HIDDEN);
  tmp.file(L"SYSTEM.SYS");
  tmp.set_attributes(L"SYSTEM.SYS", FILE_ATTRIBUTE_SYSTEM);
  tmp.dir(L"SUB");
  WindowsDrives drives;
  std::map<std::string, uint16_t> all = listing(drives, cp437_path(tmp.path()) + "\\*.*");
  EXPECT_EQ(all, (std::map<std::string, uint16_t>{{".", FILE_DIRECTORY},
                                                  {"..", FILE_DIRECTORY},
                                                  {"PLAIN.TXT", 0},
                                                  {"HIDDEN.TXT", FILE_HIDDEN},
                                                  {"SYSTEM.SYS", FILE_SYSTEM},
                                                  {"SUB", FILE_DIRECTORY}}));
  // The mask leaves out what it does not hold.
  std::map<std::string, uint16_t> plain = listing(drives, cp437_path(tmp.path()) + "\\*.*", 0);
  EXPECT_EQ(plain, (std::map<std::string, uint16_t>{{"PLAIN.TXT", 0}}));
}

TEST(WindowsDrive, LinksCountAsWhatTheyPointTo) {
  WindowsTempDir tmp;
  tmp.dir(L"TARGET");
  tmp.file(L"FILE.TXT", 7);
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  CreateSymbolicLinkW(tmp.at(L"DIRLINK").c_str(), tmp.at(L"TARGET").c_str(),
                      flags | SYMBOLIC_LINK_FLAG_DIRECTORY);
  CreateSymbolicLinkW(tmp.at(L"GONE").c_str(), tmp.at(L"NOWHERE").c_str(), flags);
  // Wine answers that it made a link and makes none; its links are the host's.
  if (GetFileAttributesW(tmp.at(L"DIRLINK").c_str()) == INVALID_FILE_ATTRIBUTES)
    run_host_shell("cd " + quote(unix_path(tmp.path())) + " && ln -s TARGET DIRLINK");
  if (GetFileAttributesW(tmp.at(L"DIRLINK").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "symbolic links cannot be made here";
  WindowsDrives drives;
  std::map<std::string, uint16_t> all = listing(drives, cp437_path(tmp.path()) + "\\*.*");
  EXPECT_EQ(all["DIRLINK"], FILE_DIRECTORY);
  // Wine leaves a link that leads nowhere out of the directory; Windows lists it.
  if (all.count("GONE")) {
    EXPECT_EQ(all["GONE"] & (FILE_SYSTEM | FILE_DIRECTORY), FILE_SYSTEM);
  }
}

TEST(WindowsDrive, ManyLongNamesEachWithOneShortName) {
  WindowsTempDir tmp;
  constexpr int COUNT = 20000;
  // Wine makes files one at a time slowly in a large directory; under Wine the host makes them.
  std::string host = unix_path(tmp.path());
  if (host.empty() ||
      run_host_shell("cd " + quote(host) + " && i=0; while [ $i -lt " + std::to_string(COUNT) +
                     " ]; do : > \"a rather long file name $i.text\"; i=$((i+1)); done") != 0)
    for (int i = 0; i < COUNT; ++i)
      tmp.file(L"a rather long file name " + std::to_wstring(i) + L".text");
  WindowsDrives drives;
  Answer<std::unique_ptr<DirectorySearch>> found =
      drives.find(parse_search_request(cp437_path(tmp.path()) + "\\*.*", PathForms::windows), 0);
  ASSERT_EQ(found.error(), NO_ERROR);
  std::set<std::string> names;
  while (std::optional<FoundEntry> entry = found.value()->next()) {
    EXPECT_TRUE(is_valid_short_name(entry->name)) << entry->name;
    names.emplace(entry->name);
  }
  EXPECT_EQ(names.size(), size_t{COUNT});
}

TEST(WindowsDrive, AFirstSearchThatAnswersNoMoreFilesFoundNothing) {
  // Some file systems answer a first search that finds nothing with "no more files" rather
  // than "file not found": Wine does when the host's /dev is looked up by its name (and leaves
  // it out of its root's listing), which is a name not there, never a directory that cannot be
  // read.
  const std::wstring dev = windows_path("/dev");
  WIN32_FIND_DATAW data;
  HANDLE find =
      FindFirstFileExW(dev.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
  const DWORD error = GetLastError();
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  if (find != INVALID_HANDLE_VALUE || error != ERROR_NO_MORE_FILES)
    GTEST_SKIP() << "no name here is answered with no more files";
  DWORD why = 0;
  EXPECT_FALSE(entry_at(dev, &why));
  EXPECT_EQ(why, DWORD{ERROR_FILE_NOT_FOUND});
  WindowsDrives drives;
  EXPECT_EQ(
      drives.find(parse_search_request(cp437_path(dev) + "\\*.*", PathForms::windows), 0).error(),
      ERROR_PATH_NOT_FOUND);
}

TEST(WindowsDrive, PathsThatCannotBeListed) {
  WindowsTempDir tmp;
  tmp.file(L"FILE.TXT");
  WindowsDrives drives;
  const std::string base = cp437_path(tmp.path());
  EXPECT_EQ(
      drives.find(parse_search_request(base + "\\FILE.TXT\\*.*", PathForms::windows), 0).error(),
      ERROR_DIRECTORY);
  EXPECT_EQ(
      drives.find(parse_search_request(base + "\\MISSING\\*.*", PathForms::windows), 0).error(),
      ERROR_PATH_NOT_FOUND);
  uint32_t map = drives.drive_map();
  int absent = 0;
  while (absent < 26 && (map & (1u << absent))) ++absent;
  ASSERT_LT(absent, 26);
  std::string drive{static_cast<char>('A' + absent), ':'};
  EXPECT_EQ(drives.find(parse_search_request(drive + "\\*.*", PathForms::windows), 0).error(),
            ERROR_INVALID_DRIVE);
  EXPECT_EQ(drives.select_drive(static_cast<uint16_t>(absent + 1)), ERROR_INVALID_DRIVE);
  // An existing directory without a match is an answer.
  Answer<std::unique_ptr<DirectorySearch>> none =
      drives.find(parse_search_request(base + "\\*.XYZ", PathForms::windows), 0);
  ASSERT_EQ(none.error(), NO_ERROR);
  EXPECT_FALSE(none.value()->next());
}

TEST(WindowsDrive, NamesInTheArgumentAndShortNamesInPaths) {
  WindowsTempDir tmp;
  tmp.dir(L"My Documents");
  tmp.file(L"My Documents\\long file name.text");
  tmp.file(L"My Documents\\other name.text");
  WindowsDrives drives;
  const std::string base = cp437_path(tmp.path());
  std::map<std::string, uint16_t> inside = listing(drives, base + "\\My Documents\\*.*");
  ASSERT_EQ(inside.size(), 4u);
  // The directory is reached by the short name it is listed under, and a long final name with
  // a dot finds that one entry, without regard to case.
  std::string alias;
  for (const auto& [name, attr] : listing(drives, base + "\\*.*"))
    if (name != "." && name != "..") alias = name;
  EXPECT_EQ(listing(drives, base + "\\" + alias + "\\*.*"), inside);
  EXPECT_EQ(listing(drives, base + "\\My Documents\\LONG FILE NAME.TEXT").size(), 1u);
}

// The short name the volume gives an entry of a directory; empty where it gives none.
std::wstring volume_short_name(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return L"";
  FindClose(find);
  return data.cAlternateFileName;
}

// The names of the entries a search finds, "." and ".." left out.
std::set<std::string> names_in(WindowsDrives& drives, const std::string& spec) {
  std::set<std::string> names;
  for (const auto& [name, attr] : listing(drives, spec))
    if (name != "." && name != "..") names.insert(name);
  return names;
}

// The working directory, for as long as this lives.
class InDirectory {
 public:
  explicit InDirectory(const std::wstring& dir) : saved_(32768) {
    GetCurrentDirectoryW(static_cast<DWORD>(saved_.size()), saved_.data());
    entered_ = SetCurrentDirectoryW(dir.c_str());
  }
  ~InDirectory() { SetCurrentDirectoryW(saved_.data()); }
  bool entered() const { return entered_; }

 private:
  std::vector<wchar_t> saved_;
  bool entered_ = false;
};

TEST(WindowsDrive, TheCurrentDirectoryIsNamedSoThatItsNameLeadsBackToIt) {
  // Wine makes short names by a hash of the long name, so two names can share one (these two
  // do under Wine 8); the listing then gives one of them an alias. Another volume may give
  // them names of their own, which show the same.
  WindowsTempDir tmp;
  const std::wstring names[] = {L"project folder 1083", L"project folder 1923"};
  for (const std::wstring& name : names) {
    tmp.dir(name);
    tmp.file(name + L"\\IN" + name.substr(name.size() - 4) + L".TXT");
  }
  if (volume_short_name(tmp.at(names[0])) != volume_short_name(tmp.at(names[1])))
    std::cout << "the volume gives the two names short names of their own\n";
  WindowsDrives drives;
  const std::string base = cp437_path(tmp.path());
  std::set<std::string> listed = names_in(drives, base + "\\*.*");
  ASSERT_EQ(listed.size(), 2u);
  std::set<std::string> named;
  for (const std::wstring& name : names) {
    InDirectory here(tmp.at(name));
    ASSERT_TRUE(here.entered());
    Answer<std::string> current = drives.current_directory(0);
    ASSERT_EQ(current.error(), NO_ERROR);
    std::string last = current.value().substr(current.value().rfind('\\') + 1);
    named.insert(last);
    // The name is the one the listing of the parent gives, and it leads to this directory.
    EXPECT_TRUE(listed.count(last)) << last;
    const std::string marker = "IN" + cp437_path(name.substr(name.size() - 4)) + ".TXT";
    EXPECT_EQ(names_in(drives, base + "\\" + last + "\\*.*"), std::set<std::string>{marker})
        << last;
    EXPECT_EQ(names_in(drives, "C:\\" + current.value() + "\\*.*"), std::set<std::string>{marker})
        << current.value();
  }
  EXPECT_EQ(named, listed);
}

TEST(WindowsDrive, ADirectoryComponentIsANameNeverAPattern) {
  WindowsTempDir tmp;
  tmp.dir(L"SUBDIR");
  tmp.file(L"SUBDIR\\INSIDE.TXT");
  WindowsDrives drives;
  const std::string base = cp437_path(tmp.path());
  EXPECT_EQ(names_in(drives, base + "\\subdir\\*.*"), std::set<std::string>{"INSIDE.TXT"});
  // The system's lookups take each of these characters as a wildcard.
  for (const char* component : {"SUBDI>", "SUBD<", "SUBDIR\"", "SUB*", "SUBD?R", "SUB<\"R"})
    EXPECT_EQ(
        drives.find(parse_search_request(base + "\\" + component + "\\*.*", PathForms::windows), 0)
            .error(),
        ERROR_PATH_NOT_FOUND)
        << component;
}

TEST(WindowsDrive, NamesOutsideCodePage437ByTheirOwnCharacters) {
  WindowsTempDir tmp;
  tmp.dir(L"\u0424\u043e\u0442\u043e");  // Фото
  tmp.file(L"\u0424\u043e\u0442\u043e\\INSIDE.TXT");
  tmp.file(L"\u65e5\u672c\u8a9e.md", 42);  // 日本語.md
  WindowsDrives drives;
  const std::string base = utf8_from_utf16(tmp.path());
  const std::set<std::string> inside{"INSIDE.TXT"};
  EXPECT_EQ(names_in(drives, base + "\\\u0424\u043e\u0442\u043e\\*.*"), inside);
  EXPECT_EQ(names_in(drives, base + "\\\u0444\u043e\u0442\u043e\\*.*"), inside);  // фото
  EXPECT_EQ(names_in(drives, base + "\\\u0424\u041e\u0422\u041e\\*.*"), inside);  // ФОТО
  std::string alias;
  for (const std::string& name : names_in(drives, base + "\\*.*"))
    if (name.find('.') == std::string::npos) alias = name;
  ASSERT_FALSE(alias.empty());
  EXPECT_EQ(names_in(drives, base + "\\" + alias + "\\*.*"), inside);
  // A file by its name: that one entry, in any case, and nothing for a name that is not there.
  for (const char* name : {"\u65e5\u672c\u8a9e.md", "\u65e5\u672c\u8a9e.MD"}) {
    Answer<std::unique_ptr<DirectorySearch>> found =
        drives.find(parse_search_request(base + "\\" + name, PathForms::windows), 0);
    ASSERT_EQ(found.error(), NO_ERROR) << name;
    std::optional<FoundEntry> entry = found.value()->next();
    ASSERT_TRUE(entry) << name;
    EXPECT_EQ(entry->size, 42u);
    EXPECT_FALSE(found.value()->next());
  }
  EXPECT_EQ(drives
                .find(parse_search_request(base + "\\\u0424\u043e\u0442\u043e\u0437\\*.*",
                                           PathForms::windows),
                      0)
                .error(),
            ERROR_PATH_NOT_FOUND);
  // A name that is not valid UTF-16 (an unpaired surrogate) names only itself; Wine cannot make
  // one, so it finds nothing here, and never an entry whose name differs in that place.
  EXPECT_EQ(drives
                .find(parse_search_request(base + "\\\xd0\xa4\xed\xa0\xbd\xd1\x82\xd0\xbe\\*.*",
                                           PathForms::windows),
                      0)
                .error(),
            ERROR_PATH_NOT_FOUND);
}

TEST(WindowsDrive, EachDriveKeepsItsCurrentDirectory) {
  WindowsTempDir tmp;
  tmp.dir(L"SUB");
  std::vector<wchar_t> saved(32768);
  GetCurrentDirectoryW(static_cast<DWORD>(saved.size()), saved.data());
  ASSERT_TRUE(SetCurrentDirectoryW(tmp.at(L"SUB").c_str()));
  WindowsDrives drives;
  const uint16_t here = drives.current_drive();
  uint16_t other = 0;
  for (uint16_t d = 1; d <= 26 && !other; ++d)
    if (d != here && (drives.drive_map() & (1u << (d - 1)))) other = d;
  if (other == 0) GTEST_SKIP() << "one drive only";
  Answer<std::string> before = drives.current_directory(0);
  ASSERT_EQ(before.error(), NO_ERROR);
  EXPECT_EQ(before.value().substr(before.value().size() - 4), "\\SUB");
  ASSERT_EQ(drives.select_drive(other), NO_ERROR);
  EXPECT_EQ(drives.current_drive(), other);
  Answer<std::string> left = drives.current_directory(here);  // the drive left keeps its own
  EXPECT_EQ(left.error(), NO_ERROR);
  EXPECT_EQ(left.value(), before.value());
  // Selecting leaves the process's directories alone: what a shell keeps for each drive ("=C:")
  // plays no part, and a drive selected back has its directory whether or not it is kept.
  std::vector<wchar_t> now(32768);
  GetCurrentDirectoryW(static_cast<DWORD>(now.size()), now.data());
  EXPECT_EQ(std::wstring(now.data()), tmp.at(L"SUB"));
  const std::wstring variable =
      L"=" + std::wstring(1, static_cast<wchar_t>(L'A' + here - 1)) + L":";
  SetEnvironmentVariableW(variable.c_str(), nullptr);
  ASSERT_EQ(drives.select_drive(here), NO_ERROR);
  EXPECT_EQ(drives.current_directory(0).value(), before.value());
  SetCurrentDirectoryW(saved.data());
}

TEST(WindowsDrive, SpaceOfTheDirectorySearchedLastAtAnyDepth) {
  WindowsTempDir tmp;
  // A directory past the 260 characters a path without the extended form may have.
  std::wstring deep = L"";
  while (tmp.path().size() + deep.size() < 300) {
    deep += (deep.empty() ? L"" : L"\\") + std::wstring(40, L'd');
    ASSERT_TRUE(CreateDirectoryW(extended_path(tmp.at(deep)).c_str(), nullptr));
  }
  for (const std::wstring& dir : {tmp.path(), tmp.at(deep)}) {
    WindowsDrives drives;
    ASSERT_EQ(
        drives.find(parse_search_request(utf8_from_utf16(dir) + "\\*.*", PathForms::windows), 0)
            .error(),
        NO_ERROR);
    Answer<DriveSpace> space = drives.space(0);
    ASSERT_EQ(space.error(), NO_ERROR);
    EXPECT_GT(space.value().unit_bytes, 0u);
    EXPECT_GT(space.value().units, 0u);
    EXPECT_LE(space.value().units_available, space.value().units);
  }
}

}  // namespace
