// A directory read as the Windows drive hands it to the search policy: short names, and the
// entries path components name.
#include "dir_read.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host_text.h"
#include "search_policy.h"
#include "search_policy_cases.h"
#include "short_names.h"

namespace {

// One entry of a directory read: its long name and the volume's short name.
struct VolumeEntry {
  std::wstring name;
  std::wstring short_name;
};

// A directory read as the Windows drive hands it to the search policy.
WindowsListing listing_of(std::vector<RawEntry> entries) {
  DirectoryRead read;
  read.entries = std::move(entries);
  return WindowsListing(L"C:\\", std::move(read));
}

WindowsListing directory_of(const std::vector<VolumeEntry>& entries) {
  std::vector<RawEntry> read;
  for (const VolumeEntry& entry : entries) read.push_back(RawEntry{entry.name, entry.short_name});
  return listing_of(std::move(read));
}

std::vector<std::string> shorts(const std::vector<VolumeEntry>& entries) {
  std::vector<std::string> out;
  WindowsListing names = directory_of(entries);
  for (const ShortName& name : names.short_names()) out.emplace_back(name.view());
  return out;
}

TEST(WindowsShortNames, TheVolumesOwnThenValidNamesThenAliases) {
  // The volume's names stand; a valid 8.3 long name reads upper-cased; the others get
  // aliases that avoid every name the directory holds.
  EXPECT_EQ(shorts({{L"My Documents", L"MYDOCU~1"}, {L"readme.txt", L""}, {L"a.c", L"A.C"}}),
            (std::vector<std::string>{"MYDOCU~1", "README.TXT", "A.C"}));
  EXPECT_EQ(shorts({{L"My Documents", L""}, {L"Other", L"MYDOCU~1"}, {L"con", L""}}),
            (std::vector<std::string>{"MYDOCU~2", "MYDOCU~1", "CON~1"}));
  EXPECT_EQ(shorts({{L"long file name.text", L""}, {L"long file name.tex2", L""}}),
            (std::vector<std::string>{"LONGFI~2.TEX", "LONGFI~1.TEX"}));  // in byte order
}

TEST(WindowsShortNames, AClashLeavesTheNameToTheEntryItNamesAsTyped) {
  // Two entries the volume gave one short name (Wine does, by a hash): the first in byte order
  // keeps it. An entry whose long name is that short name keeps it whatever the order, so the
  // name typed as it is and the name listed lead to the same entry.
  EXPECT_EQ(shorts({{L"project folder 1923", L"PROJ~01D"}, {L"project folder 1083", L"PROJ~01D"}}),
            (std::vector<std::string>{"PROJEC~1", "PROJ~01D"}));
  EXPECT_EQ(shorts({{L"A B C", L"ABC~1"}, {L"ABC~1", L""}}),
            (std::vector<std::string>{"ABC~2", "ABC~1"}));
}

// The host text (UTF-8, with an unpaired surrogate as utf8_from_utf16 writes it) of a name.
std::string host(const std::wstring& name) { return utf8_from_utf16(name); }

TEST(WindowsPathComponents, EveryEntryIsNamedAgainByItsNameAndItsShortName) {
  const std::wstring lone{L'a', wchar_t(0xD83D), L'b'};  // not valid UTF-16; NTFS allows it
  const std::vector<std::vector<VolumeEntry>> directories = {
      {{L"project folder 1083", L"PROJ~01D"}, {L"project folder 1923", L"PROJ~01D"}},
      {{L"A B C", L"ABC~1"}, {L"ABC~1", L""}, {L"abc~1", L""}},
      {{L"README.TXT", L""}, {L"readme.txt", L""}, {L"Readme.Txt", L""}},
      {{L"\u0424\u043e\u0442\u043e", L""}, {L"\u65e5\u672c\u8a9e.md", L""}, {lone, L""}},
      {{L"My Documents", L"MYDOCU~1"}, {L"MYDOCU~2", L""}, {L"my documents 2", L""}},
  };
  for (const std::vector<VolumeEntry>& entries : directories) {
    WindowsListing directory = directory_of(entries);
    const std::vector<ShortName> names = directory.short_names();
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string short_name(names[i].view());
      std::string lower = short_name;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      EXPECT_EQ(entry_named(directory, host(entries[i].name)), i) << short_name;
      EXPECT_EQ(entry_named(directory, short_name), i) << short_name;
      // In lower case too, unless that is another entry's long name, which names it first.
      size_t by_lower = i;
      for (size_t j = 0; j < entries.size(); ++j)
        if (host(entries[j].name) == lower) by_lower = j;
      EXPECT_EQ(entry_named(directory, lower), by_lower) << lower;
    }
  }
}

// The search policy's cases on the names a Windows read gives: UTF-16 long and short names, as
// the drive hands them to the policy: the entry each component names, and the entries each
// final component selects.
TEST(WindowsSearchPolicy, TheCasesOfEveryHostOnWindowsNames) {
  for (const PolicyDirectory& directory : policy_directories()) {
    if (directory.access != 05) continue;  // the walk's case
    std::vector<RawEntry> read;
    for (const PolicyEntry& entry : directory.entries)
      read.push_back(RawEntry{utf16_from_utf8(entry.name), utf16_from_utf8(entry.volume)});
    WindowsListing names = listing_of(read);
    std::vector<std::string> shorts;
    for (const ShortName& name : names.short_names()) shorts.emplace_back(name.view());
    EXPECT_EQ(shorts, directory.short_names) << directory.what;
    for (const ComponentCase& c : directory.components) {
      WindowsListing fresh = listing_of(read);
      EXPECT_EQ(entry_named(fresh, c.component), c.entry) << directory.what << ": " << c.component;
    }
    for (const SearchCase& c : directory.searches) {
      WindowsListing fresh = listing_of(read);
      std::vector<std::string> listed;
      Selection chosen = selected_entries(fresh, c.final_component, true);
      if (chosen.dot) listed.emplace_back(".");
      if (chosen.dot_dot) listed.emplace_back("..");
      for (uint32_t index : chosen.entries) listed.emplace_back(fresh.short_names()[index].view());
      EXPECT_EQ(listed, c.listed) << directory.what << ": " << c.final_component;
    }
  }
}

TEST(WindowsPathComponents, NameThenShortNameThenNameInAnyCase) {
  const std::wstring lone{L'a', wchar_t(0xD83D), L'b'};
  const std::vector<VolumeEntry> entries = {{L"\u0424\u043e\u0442\u043e", L""},
                                            {lone, L""},
                                            {L"Notes", L""},
                                            {L"NOTES~1", L""},
                                            {L"notes old", L"NOTES~1"}};
  WindowsListing directory = directory_of(entries);
  const std::vector<ShortName> names = directory.short_names();
  struct Case {
    std::string component;
    std::optional<size_t> entry;
  };
  const Case cases[] = {
      {"\u0444\u043e\u0442\u043e", 0},  // фото: Фото in another case
      {"\u0424\u041e\u0422\u041e", 0},  // ФОТО
      {host(lone), 1},                  // the surrogate as it is
      {"A\xed\xa0\xbd"
       "B",
       1},  // in another case
      {"a\xed\xa0\xbe"
       "b",
       std::nullopt},         // another surrogate
      {"a_b", std::nullopt},  // the name's CP437 form names nothing
      {"a?b", std::nullopt},
      {"NOTES", 2},                       // Notes's short name
      {"NOTES~1", 3},                     // a long name that is a short name
      {std::string(names[4].view()), 4},  // the alias of the entry that lost it
      {"NOTES OLD", 4},
      {"\u0424\u043e\u0442", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(entry_named(directory, c.component), c.entry) << c.component;
}

TEST(WindowsPathComponents, TheNameOfADirectoryThatCannotBeRead) {
  EXPECT_EQ(short_name_alone("Program Files").view(), "PROGRA~1");
  EXPECT_EQ(short_name_alone("sub").view(), "SUB");
  EXPECT_EQ(short_name_alone("\u0424\u043e\u0442\u043e").view(), "____~1");
}

}  // namespace
