// The search policy every drive follows, on its own values: the cases every host's drive is
// held to (search_policy_cases.h).
#include "search_policy.h"

#include <gtest/gtest.h>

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

TEST(SearchPolicy, WhichFinalComponentsSelectEveryEntry) {
  EXPECT_FALSE(selects_every_entry("*.TXT"));
  EXPECT_TRUE(selects_every_entry("*.*"));
  EXPECT_TRUE(selects_every_entry("????????.???"));
}

}  // namespace
