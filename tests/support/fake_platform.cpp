/*
 * Backs the program's services with data held in memory, so that a test can set up drives and read
 * the screen as rows of strings. A search walks a tree of FakeEntry from the drive's root to the
 * directory named, lets the search policy choose among its entries, and returns the result wrapped
 * so that live searches can be counted. FakePlatform installs its four fakes as the backends, and
 * its text and attribute readers take the cells from the global screen state.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cstring>

#include "cp437.h"
#include "listed_search.h"
#include "screen_legend.h"
#include "search_policy.h"

namespace {

std::string host_name_of(const FakeEntry& e) {
  return e.host_name.empty() ? utf8_from_cp437(e.name) : e.host_name;
}

// A fake directory as the search policy takes a host's: its entries' host names, and their
// 8.3 names as the names its volume keeps.
DirectoryNames names_of(const FakeEntry& dir) {
  DirectoryNames names;
  // Both lists follow the order of children, so an index the policy returns is also an index into
  // children.
  for (const FakeEntry& e : dir.children) {
    names.names.add(host_name_of(e));
    names.volume_names.push_back(utf8_from_cp437(e.name));
  }
  return names;
}

EntryFacts facts_of(const FakeEntry& entry) {
  return EntryFacts{entry.size, PackedTime{entry.date, entry.time}, entry.attr, false, false};
}

// A search that counts itself among the searches alive while it lives.
class CountedSearch : public DirectorySearch {
 public:
  CountedSearch(std::unique_ptr<DirectorySearch> search, std::shared_ptr<int> live)
      : search_(std::move(search)), live_(std::move(live)) {
    // Uses the member, since the parameter live is empty once moved from.
    ++*live_;
  }
  ~CountedSearch() override { --*live_; }
  std::optional<FoundEntry> next() override { return search_->next(); }
  Failure read_failure() const override { return search_->read_failure(); }

 private:
  std::unique_ptr<DirectorySearch> search_;
  std::shared_ptr<int> live_;
};

}  // namespace

// Names are matched exactly, case included, and an empty path gives the root. The reference holds
// only until the children of a directory above it are added to or removed.
FakeEntry& FakeDrive::directory(const std::vector<std::string>& path) {
  FakeEntry* dir = &root;
  for (const std::string& name : path) {
    auto it = std::find_if(dir->children.begin(), dir->children.end(),
                           [&](const FakeEntry& e) { return e.name == name; });
    if (it == dir->children.end()) {
      dir->children.push_back(FakeEntry(name, FILE_DIRECTORY));
      // push_back may move the whole vector, so the iterator is taken afresh.
      it = dir->children.end() - 1;
    }
    dir = &*it;
  }
  return *dir;
}

Answer<std::unique_ptr<DirectorySearch>> FakeDrives::find(std::string_view spec, uint16_t attr) {
  searched.emplace_back(spec);
  SpecParts parts = split_spec(spec);
  uint16_t number = current_drive_number;
  if (parts.drive != 0) {
    char letter = parts.drive >= 'a' && parts.drive <= 'z' ? static_cast<char>(parts.drive - 32)
                                                           : parts.drive;
    // Letters count from A as 1: 'c' becomes 'C', 0x43, and less 0x40 that is 3. Without a letter
    // the current drive stands.
    number = static_cast<uint16_t>(static_cast<uint8_t>(letter) - 0x40);
  }
  auto drive = drives.find(number);
  if (drive == drives.end()) return {nullptr, ERROR_INVALID_DRIVE};
  // A failure set by the test wins over any error in the path, which is not walked yet.
  if (drive->second.failure.code != NO_ERROR) return drive->second.failure;

  // The directories from the root down to the one searched.
  std::vector<const FakeEntry*> path{&drive->second.root};
  auto step = [&](std::string_view component) -> uint16_t {
    if (component == ".") return NO_ERROR;
    // At the root there is no parent, so ".." stays there without an error.
    if (component == "..") {
      if (path.size() > 1) path.pop_back();
      return NO_ERROR;
    }
    DirectoryNames names = names_of(*path.back());
    std::optional<size_t> found = entry_named(names, component);
    if (!found) return ERROR_PATH_NOT_FOUND;
    const FakeEntry& child = path.back()->children[*found];
    if (!(child.attr & FILE_DIRECTORY)) return ERROR_DIRECTORY;
    path.push_back(&child);
    return NO_ERROR;
  };
  // A relative specification starts in the drive's current directory: with current {"DOS"}, "*.*"
  // searches DOS, and path holds the root and DOS.
  if (!from_root(parts.directory))
    for (const std::string& component : drive->second.current)
      if (uint16_t error = step(component); error != NO_ERROR) return {nullptr, error};
  for (std::string_view component : components_of(parts.directory))
    if (uint16_t error = step(component); error != NO_ERROR) return {nullptr, error};

  const FakeEntry& dir = *path.back();
  DirectoryNames names = names_of(dir);
  // The root has no dot entries. This also keeps path[path.size() - 2] below in range, since the
  // parent is looked up only for "..".
  const bool with_dots = path.size() > 1;
  std::vector<uint32_t> chosen = selected_entries(names, parts.final_component, with_dots);
  auto search = std::make_unique<ListedSearch>(attr);
  for (uint32_t index : chosen) {
    const FakeEntry& entry = index == DOT_ENTRY       ? dir
                             : index == DOT_DOT_ENTRY ? *path[path.size() - 2]
                                                      : dir.children[index];
    EntryFacts facts = facts_of(entry);
    // The dot entries show as plain directories, whatever other attributes the real directory
    // carries.
    if (index == DOT_ENTRY || index == DOT_DOT_ENTRY) facts.attr = FILE_DIRECTORY;
    search->add(facts);
  }
  // Facts were added in the order of chosen, so the same list is passed here to keep names and
  // facts in step.
  search->name(names.take_short_names(), chosen);
  return {std::make_unique<CountedSearch>(std::move(search), live_), NO_ERROR};
}

// Bit 0 stands for drive 1, so drive 3 alone gives 4. Drive numbers must lie from 1 to 32 for the
// shift to be valid.
uint32_t FakeDrives::drive_map() {
  uint32_t map = 0;
  for (const auto& [number, unused] : drives) map |= 1u << (number - 1);
  return map;
}

uint16_t FakeDrives::select_drive(uint16_t drive) {
  if (!drives.count(drive)) return ERROR_INVALID_DRIVE;
  current_drive_number = drive;
  return NO_ERROR;
}

// Drive 0 means the current one. The path has no drive letter or leading backslash: {"A", "B"}
// gives A\B, and the root gives an empty string.
Answer<std::string> FakeDrives::current_directory(uint16_t drive) {
  auto it = drives.find(drive == 0 ? current_drive_number : drive);
  if (it == drives.end()) return {{}, ERROR_INVALID_DRIVE};
  std::string text;
  for (const std::string& part : it->second.current) text += (text.empty() ? "" : "\\") + part;
  return {text, NO_ERROR};
}

Answer<DriveSpace> FakeDrives::space(uint16_t drive) {
  auto it = drives.find(drive == 0 ? current_drive_number : drive);
  if (it == drives.end()) return {{}, ERROR_INVALID_DRIVE};
  return {it->second.space, NO_ERROR};
}

FakePlatform::FakePlatform() {
  drives.drives[3] = FakeDrive{};
  install();
}

// The backends are pointers to this object's own members, so a copy of it would need its own
// install().
void FakePlatform::install() { install_backends(Backends{&display, &keyboard, &drives, &system}); }

std::vector<std::string> FakePlatform::text_of(const std::vector<Cell>& cells, uint16_t cols) {
  std::vector<std::string> rows;
  // cells must hold whole rows of cols cells, as every row is read to its full width.
  for (size_t start = 0; start < cells.size(); start += cols) {
    std::string raw;
    for (size_t c = 0; c < cols; ++c) raw += static_cast<char>(cells[start + c].ch);
    // Blanks are trimmed while one byte is still one cell; a row of blanks alone becomes an empty
    // string.
    size_t end = raw.find_last_not_of(' ');
    raw.resize(end == std::string::npos ? 0 : end + 1);
    rows.push_back(utf8_from_cp437(raw));
  }
  return rows;
}

std::vector<std::string> FakePlatform::text() const {
  return text_of(screen_state().cells, screen_state().cols);
}

std::vector<std::string> FakePlatform::attributes() const {
  return attributes_of(screen_state().cells, screen_state().cols);
}

std::vector<std::string> FakePlatform::attributes_of(const std::vector<Cell>& cells,
                                                     uint16_t cols) {
  std::vector<std::string> rows;
  for (size_t start = 0; start + cols <= cells.size(); start += cols) {
    std::string row;
    // Nothing is trimmed here, since a blank cell has colours too: each row has one letter per
    // column.
    for (uint16_t c = 0; c < cols; ++c) row += attribute_letter(cells[start + c].attr);
    rows.push_back(row);
  }
  return rows;
}
