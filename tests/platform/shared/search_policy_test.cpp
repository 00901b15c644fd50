// The search policy every drive follows, on its own values: the cases every host's drive is
// held to (search_policy_cases.h).
#include "search_policy.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "search_policy_cases.h"

namespace {

DirectoryNames names_of(const std::vector<PolicyEntry>& entries) {
  DirectoryNames names;
  bool any_volume_name = false;
  for (const PolicyEntry& entry : entries) {
    names.names.add(entry.name);
    names.volume_names.push_back(entry.volume);
    any_volume_name = any_volume_name || !entry.volume.empty();
  }
  if (!any_volume_name) names.volume_names.clear();
  return names;
}

std::vector<std::string> listed(DirectoryNames& names, const std::string& final_component) {
  std::vector<std::string> out;
  for (uint32_t index : selected_entries(names, final_component, true))
    out.emplace_back(index == DOT_ENTRY       ? "."
                     : index == DOT_DOT_ENTRY ? ".."
                                              : names.short_names()[index].view());
  return out;
}

TEST(SearchPolicy, NamesComponentsAndSelectsEntriesAsEveryHostMust) {
  for (const PolicyDirectory& directory : policy_directories()) {
    DirectoryNames names = names_of(directory.entries);
    std::vector<std::string> shorts;
    for (const ShortName& name : names.short_names()) shorts.emplace_back(name.view());
    EXPECT_EQ(shorts, directory.short_names) << directory.what;
    for (const ComponentCase& c : directory.components) {
      DirectoryNames fresh = names_of(directory.entries);  // short names not yet worked out
      EXPECT_EQ(entry_named(fresh, c.component), c.entry) << directory.what << ": " << c.component;
    }
    for (const SearchCase& c : directory.searches)
      EXPECT_EQ(listed(names, c.final_component), c.listed)
          << directory.what << ": " << c.final_component;
  }
}

// What a search of the fake drive lists, by short name: empty where it fails.
std::vector<std::string> searched(FakePlatform& fake, const std::string& spec) {
  Answer<std::unique_ptr<DirectorySearch>> found = fake.searches.find(request_of(spec), 0x16);
  std::vector<std::string> names;
  if (found.error != NO_ERROR) return names;
  while (std::optional<FoundEntry> entry = found.value->next()) names.emplace_back(entry->name);
  return names;
}

// The same cases through the drive services every host uses, on the fake file system: with the
// volume's short names, and without them (every short name made by the alias rules), for the
// directories whose entries have none.
TEST(SearchPolicy, TheCasesOfEveryHostOnTheFake) {
  for (bool volume_short_names : {true, false}) {
    for (const PolicyDirectory& directory : policy_directories()) {
      bool volume_names = false;
      for (const PolicyEntry& entry : directory.entries) volume_names |= !entry.volume.empty();
      if (volume_names && !volume_short_names) continue;
      FakePlatform fake;
      fake.drives.drives[3].volume_short_names = volume_short_names;
      FakeEntry& here = fake.drives.drives[3].directory({"T"});
      for (size_t i = 0; i < directory.entries.size(); ++i) {
        FakeEntry entry(directory.entries[i].volume, FILE_DIRECTORY);
        entry.host_name = directory.entries[i].name;
        entry.children.emplace_back("M" + std::to_string(i));
        here.children.push_back(entry);
      }
      for (const ComponentCase& c : directory.components) {
        std::vector<std::string> inside = searched(fake, "C:\\T\\" + c.component + "\\*.*");
        std::vector<std::string> expected;
        if (c.entry) expected = {".", "..", "M" + std::to_string(*c.entry)};
        EXPECT_EQ(inside, expected) << directory.what << ": " << c.component;
      }
      for (const SearchCase& c : directory.searches)
        EXPECT_EQ(searched(fake, "C:\\T\\" + c.final_component), c.listed)
            << directory.what << ": " << c.final_component;
    }
  }
}

TEST(SearchPolicy, WhichFinalComponentsSelectEveryEntry) {
  EXPECT_FALSE(selects_every_entry("*.TXT"));
  EXPECT_TRUE(selects_every_entry("*.*"));
  EXPECT_TRUE(selects_every_entry("????????.???"));
}

}  // namespace
