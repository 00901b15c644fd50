// The search policy every drive follows, on its own values: the cases every host's drive is
// held to (search_policy_cases.h).
#include "search_policy.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "search_policy_cases.h"
#include "search_request.h"

namespace {

// Volume short names go in by position, one per entry, with an empty string where a single entry
// has none, so that an index means the same entry in both lists.
DirectoryNames names_of(const std::vector<PolicyEntry>& entries) {
  DirectoryNames names;
  bool any_volume_name = false;
  for (const PolicyEntry& entry : entries) {
    names.names.add(entry.name);
    names.volume_names.push_back(entry.volume);
    any_volume_name = any_volume_name || !entry.volume.empty();
  }
  // When no entry has one, the list is emptied rather than left as a row of empty strings; this is
  // how the cases describe a volume that keeps no short names.
  if (!any_volume_name) names.volume_names.clear();
  return names;
}

// Turns a selection into the form of SearchCase::listed: the dot entries come first, then each
// chosen position is looked up in the short names. For "*.TXT" in the first directory, positions 0
// and 1 become README.TXT and README~1.TXT.
std::vector<std::string> listed(DirectoryNames& names, const std::string& final_component) {
  std::vector<std::string> out;
  Selection chosen = selected_entries(names, final_component, true);
  if (chosen.dot) out.emplace_back(".");
  if (chosen.dot_dot) out.emplace_back("..");
  for (uint32_t index : chosen.entries) out.emplace_back(names.short_names()[index].view());
  return out;
}

TEST(SearchPolicy, NamesComponentsAndSelectsEntriesAsEveryHostMust) {
  for (const PolicyDirectory& directory : policy_directories()) {
    if (directory.access != 05) continue;  // the walk's case
    DirectoryNames names = names_of(directory.entries);
    std::vector<std::string> shorts;
    for (const ShortName& name : names.short_names()) shorts.emplace_back(name.view());
    EXPECT_EQ(shorts, directory.short_names) << directory.what;
    for (const ComponentCase& c : directory.components) {
      // The loop above has already asked `names` for its short names, so reusing it would only
      // test lookups made after that.
      DirectoryNames fresh = names_of(directory.entries);  // short names not yet worked out
      EXPECT_EQ(entry_named(fresh, c.component), c.entry) << directory.what << ": " << c.component;
    }
    for (const SearchCase& c : directory.searches)
      EXPECT_EQ(listed(names, c.final_component), c.listed)
          << directory.what << ": " << c.final_component;
  }
}

// What a search of the fake drive lists, by short name, and its error.
struct Searched {
  uint16_t error = NO_ERROR;
  std::vector<std::string> names;
  bool named_entry = false;
};

// A search that fails to start returns its error with no names, so a case can expect an empty
// listing together with a particular error.
Searched searched(FakePlatform& fake, const SearchRequest& request) {
  Answer<std::unique_ptr<DirectorySearch>> found = fake.searches.find(request, 0x16);
  Searched out;
  out.error = found.error();
  if (!found.ok()) return out;
  while (std::optional<FoundEntry> entry = found.value()->next())
    out.names.emplace_back(entry->name);
  out.named_entry = found.value()->named_entry();
  return out;
}

// The same cases through the drive services every host uses, on the fake file system: with the
// volume's short names, and without them (every short name made by the alias rules), for the
// directories whose entries have none. Each component is a directory on the way and, without a
// dot, a final component as a user types it.
TEST(SearchPolicy, TheCasesOfEveryHostOnTheFake) {
  for (bool volume_short_names : {true, false}) {
    for (const PolicyDirectory& directory : policy_directories()) {
      bool volume_names = false;
      for (const PolicyEntry& entry : directory.entries) volume_names |= !entry.volume.empty();
      // Expected names such as PROJ~01D come from the volume; the alias rules would make PROJEC~1
      // and PROJEC~2 instead.
      if (volume_names && !volume_short_names) continue;
      FakePlatform fake;
      fake.drives.drives[3].volume_short_names = volume_short_names;
      FakeEntry& here = fake.drives.drives[3].directory({"T"});
      for (size_t i = 0; i < directory.entries.size(); ++i) {
        const PolicyEntry& made = directory.entries[i];
        FakeEntry entry(made.volume, made.file ? 0 : FILE_DIRECTORY, i);
        entry.host_name = made.name;
        // The child carries its parent's position, so a listing shows which directory was entered:
        // "readme.txt" must list M1, and "README.TXT" M0.
        if (!made.file) entry.children.emplace_back("M" + std::to_string(i));
        here.children.push_back(entry);
      }
      here.access = directory.access;
      const bool enterable = directory.access == 05;
      for (const ComponentCase& c : directory.components) {
        const std::string what = std::string(directory.what) + ": " + c.component;
        const bool file = c.entry && directory.entries[*c.entry].file;
        Searched inside = searched(
            fake, parse_search_request("C:\\T\\" + c.component + "\\*.*", PathForms::posix));
        std::vector<std::string> expected;
        if (c.entry && !file && enterable) expected = {".", "..", "M" + std::to_string(*c.entry)};
        EXPECT_EQ(inside.names, expected) << what;
        // Denied access is tested first, because it hides whether the entry exists: "inside" in
        // the closed directory gives ERROR_ACCESS_DENIED, not ERROR_PATH_NOT_FOUND.
        EXPECT_EQ(inside.error, !enterable ? ERROR_ACCESS_DENIED
                                : !c.entry ? ERROR_PATH_NOT_FOUND
                                : file     ? ERROR_DIRECTORY
                                           : NO_ERROR)
            << what;
        // With a dot, the last name would be parsed as a final component instead of a subdirectory
        // searched with "*.*", and the expectations below would not fit.
        if (c.component.find('.') != std::string::npos) continue;
        Searched last =
            searched(fake, parse_search_request("C:\\T\\" + c.component, PathForms::posix));
        // For a directory the listing expected above still holds, since its contents are searched
        // again. A file now lists itself, so "license" gives LICENSE, with named_entry set and no
        // ERROR_DIRECTORY.
        if (file && enterable) expected = {directory.short_names[*c.entry]};
        EXPECT_EQ(last.names, expected) << what;
        EXPECT_EQ(last.named_entry, file && enterable) << what;
        EXPECT_EQ(last.error, !enterable ? ERROR_ACCESS_DENIED
                              : !c.entry ? ERROR_PATH_NOT_FOUND
                                         : NO_ERROR)
            << what;
      }
      for (const SearchCase& c : directory.searches) {
        Searched found = searched(fake, request_in("C:\\T", c.final_component));
        EXPECT_EQ(found.names, c.listed) << directory.what << ": " << c.final_component;
        // Finding nothing is no error where the directory can be entered.
        EXPECT_EQ(found.error, enterable ? NO_ERROR : ERROR_ACCESS_DENIED)
            << directory.what << ": " << c.final_component;
      }
    }
  }
}

TEST(SearchPolicy, WhichFinalComponentsSelectEveryEntry) {
  EXPECT_FALSE(selects_every_entry("*.TXT"));
  EXPECT_TRUE(selects_every_entry("*.*"));
  // Eight and three question marks span the longest 8.3 name, and shorter names match too.
  EXPECT_TRUE(selects_every_entry("????????.???"));
}

}  // namespace
