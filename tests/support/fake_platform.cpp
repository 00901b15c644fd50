/*
 * Plays the host for the screen and search tests from entries held in memory. A tree of entries
 * hangs from each drive's root, and an open directory is a path of pointers from that root down,
 * so listings, facts and parents are read from the tree itself. Entries must therefore not be
 * added or removed while a directory, listing or search over them is in use. Searches pass through
 * a recorder that notes their text and counts those alive, and the drawn cells are turned back
 * into rows of text and colour letters to compare.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cstring>

#include "cp437.h"
#include "listed_search.h"
#include "screen_legend.h"
#include "search_policy.h"
#include "search_request.h"

namespace {

std::string host_name_of(const FakeEntry& e) {
  return e.host_name.empty() ? utf8_from_cp437(e.name) : e.host_name;
}

// The facts of an entry of dir, as its user may read them.
EntryFacts facts_of(const FakeEntry& dir, const FakeEntry& entry) {
  // The directory's access bit 1 decides, not the entry's own: without it the name may be known
  // but its size, time and attributes are not.
  if (!(dir.access & 1)) return EntryFacts{0, EARLIEST_TIME, 0, false, true};
  return EntryFacts{entry.size, PackedTime{entry.date, entry.time}, entry.attr, false, false};
}

// A fake directory: the entries from its drive's root down to it.
class FakeDirectory : public HostDirectory {
 public:
  // The path holds at least the root, since entry() takes its last element. The pointers lead into
  // the children vectors, which move their elements when they grow.
  FakeDirectory(const FakeDrive& drive, std::vector<const FakeEntry*> path)
      : drive_(drive), path_(std::move(path)) {}
  bool is_root() const override { return path_.size() == 1; }
  bool passable() const override { return (entry().access & 1) != 0; }
  std::string identity() const override { return {}; }  // read again each time

  const FakeDrive& drive() const { return drive_; }
  const std::vector<const FakeEntry*>& path() const { return path_; }
  const FakeEntry& entry() const { return *path_.back(); }

 private:
  const FakeDrive& drive_;
  std::vector<const FakeEntry*> path_;
};

// The cast is unchecked, so dir must be a directory that this tree opened.
const FakeDirectory& fake(const HostDirectory& dir) {
  return static_cast<const FakeDirectory&>(dir);
}

// A fake directory's names as its host read them: its entries' host names, and their 8.3
// names as the names its volume keeps, where it keeps them.
class FakeListing : public DirectoryListing {
 public:
  // The drive's failure comes before denied access, and either leaves the names empty.
  explicit FakeListing(const FakeDirectory& dir) : dir_(dir.entry()), path_(dir.path()) {
    if (dir.drive().failure.code != NO_ERROR) {
      failure = dir.drive().failure;
      return;
    }
    // Bit 4 allows reading the names and bit 1 reaching the entries, like r and x on a POSIX
    // directory. With 4 alone the names are listed but every fact is withheld.
    if (!(dir_.access & 4)) {
      failure = Failure{ERROR_ACCESS_DENIED};
      return;
    }
    bool any_volume_name = false;
    for (const FakeEntry& e : dir_.children) {
      names.add(host_name_of(e));
      volume_names.push_back(utf8_from_cp437(e.name));
      any_volume_name = any_volume_name || !e.name.empty();
    }
    // Volume names run parallel to the names, an empty one holding the place of an entry without
    // any. They are dropped as a whole, never singly, so the positions keep matching.
    if (!any_volume_name || !dir.drive().volume_short_names) volume_names.clear();
  }
  // The indices are positions in children, the order in which the constructor added the names.
  std::vector<EntryFacts> read_facts(const std::vector<uint32_t>& chosen) override {
    std::vector<EntryFacts> facts;
    for (uint32_t index : chosen) facts.push_back(facts_of(dir_, dir_.children[index]));
    return facts;
  }
  EntryFacts dot_facts(bool dot_dot) override {
    // For a path of root, A and B, ".." reads index 1 (A) and "." index 2 (B). At the root both
    // read the root, as it has no parent.
    EntryFacts facts =
        facts_of(dir_, *path_[dot_dot && path_.size() > 1 ? path_.size() - 2 : path_.size() - 1]);
    // Replaces whatever was read, so that even withheld facts, whose attributes are 0, show a
    // directory.
    facts.attr = FILE_DIRECTORY;
    return facts;
  }

 private:
  const FakeEntry& dir_;
  std::vector<const FakeEntry*> path_;
};

// Host names are compared exactly, case included, and the first of equal names wins.
const FakeEntry* child_named(const FakeEntry& dir, std::string_view name) {
  for (const FakeEntry& e : dir.children)
    if (host_name_of(e) == name) return &e;
  return nullptr;
}

// A search that counts itself among the searches alive while it lives.
class CountedSearch : public DirectorySearch {
 public:
  // The count is shared, so a search that outlives the tree can still lower it.
  CountedSearch(std::unique_ptr<DirectorySearch> search, std::shared_ptr<int> live)
      : search_(std::move(search)), live_(std::move(live)) {
    ++*live_;
  }
  ~CountedSearch() override { --*live_; }
  std::optional<FoundEntry> next() override { return search_->next(); }
  bool named_entry() const override { return search_->named_entry(); }

 private:
  std::unique_ptr<DirectorySearch> search_;
  std::shared_ptr<int> live_;
};

}  // namespace

// Finds the directory by its entries' own names, not their host names, and makes each missing
// level. Making one may move its siblings, so a reference returned earlier may no longer hold.
FakeEntry& FakeDrive::directory(const std::vector<std::string>& path) {
  FakeEntry* dir = &root;
  for (const std::string& name : path) {
    auto it = std::find_if(dir->children.begin(), dir->children.end(),
                           [&](const FakeEntry& e) { return e.name == name; });
    if (it == dir->children.end()) {
      dir->children.push_back(FakeEntry(name, FILE_DIRECTORY));
      // Adding the entry invalidated the iterator, so it is taken anew.
      it = dir->children.end() - 1;
    }
    dir = &*it;
  }
  return *dir;
}

uint32_t FakeTree::drive_map() {
  uint32_t map = 0;
  // Drive 1 is bit 0, so drive 3 alone gives 4.
  for (const auto& [number, unused] : drives) map |= 1u << (number - 1);
  return map;
}

uint16_t FakeTree::select_drive(uint16_t drive) {
  if (!drives.count(drive)) return ERROR_INVALID_DRIVE;
  current_drive_number = drive;
  return NO_ERROR;
}

Answer<std::unique_ptr<HostDirectory>> FakeTree::open_root(uint16_t drive) {
  const FakeDrive& d = drives.at(drive);
  return {std::make_unique<FakeDirectory>(d, std::vector<const FakeEntry*>{&d.root})};
}

Answer<std::unique_ptr<HostDirectory>> FakeTree::open_current(uint16_t drive) {
  FakeDrive& d = drives.at(drive);
  // Done before any pointer is taken, because making a missing level can move entries.
  d.directory(d.current);  // the current directory is there
  std::vector<const FakeEntry*> path{&d.root};
  for (const std::string& name : d.current)
    for (const FakeEntry& e : path.back()->children)
      if (e.name == name) {
        // Stopping at the first match keeps a duplicate name from adding a second entry for one
        // level.
        path.push_back(&e);
        break;
      }
  return {std::make_unique<FakeDirectory>(d, std::move(path))};
}

Answer<std::vector<std::string>> FakeTree::current_path(uint16_t drive) {
  Answer<std::unique_ptr<HostDirectory>> here = open_current(drive);
  std::vector<std::string> names;
  const std::vector<const FakeEntry*>& path = fake(*here.value()).path();
  // Starts past the root, so a drive whose current directory is its root gives an empty list.
  for (size_t i = 1; i < path.size(); ++i) names.push_back(host_name_of(*path[i]));
  return {names};
}

Answer<std::unique_ptr<HostDirectory>> FakeTree::open_child(HostDirectory& dir,
                                                            std::string_view name) {
  const FakeDirectory& parent = fake(dir);
  // Access is tested first, so a closed directory does not reveal whether the name exists.
  if (!parent.passable()) return Failure{ERROR_ACCESS_DENIED};
  const FakeEntry* child = child_named(parent.entry(), name);
  if (!child) return Failure{ERROR_FILE_NOT_FOUND};
  if (!(child->attr & FILE_DIRECTORY)) return Failure{ERROR_DIRECTORY};
  std::vector<const FakeEntry*> path = parent.path();
  path.push_back(child);
  return {std::make_unique<FakeDirectory>(parent.drive(), std::move(path))};
}

Answer<std::unique_ptr<HostDirectory>> FakeTree::open_parent(HostDirectory& dir) {
  std::vector<const FakeEntry*> path = fake(dir).path();
  // The root is its own parent.
  if (path.size() > 1) path.pop_back();
  return {std::make_unique<FakeDirectory>(fake(dir).drive(), std::move(path))};
}

std::unique_ptr<DirectoryListing> FakeTree::list(HostDirectory& dir) {
  return std::make_unique<FakeListing>(fake(dir));
}

std::optional<EntryFacts> FakeTree::entry_facts(HostDirectory& dir, std::string_view name) {
  const FakeEntry& here = fake(dir).entry();
  if (!(here.access & 1)) return facts_of(here, here);  // not looked up, so not known gone
  const FakeEntry* entry = child_named(here, name);
  if (!entry) return std::nullopt;
  return facts_of(here, *entry);
}

Answer<DriveSpace> FakeTree::space(uint16_t drive) {
  // Drive 0 stands for the current drive.
  auto it = drives.find(drive == 0 ? current_drive_number : drive);
  if (it == drives.end()) return Failure{ERROR_INVALID_DRIVE};
  return it->second.space;
}

Answer<std::unique_ptr<DirectorySearch>> RecordingDrives::find(const SearchRequest& request,
                                                               uint16_t attr) {
  // Recorded before the search is tried, so failed searches are noted too, while only those that
  // succeed are counted alive.
  tree_.searched.push_back(search_text(request, tree_.current_drive_number));
  Answer<std::unique_ptr<DirectorySearch>> found = TreeDrives::find(request, attr);
  if (!found.ok()) return found;
  return {std::make_unique<CountedSearch>(std::move(found.value()), tree_.live)};
}

std::string search_text(const SearchRequest& request, uint16_t current_drive) {
  // An empty drive means the current one: '@' is 64, so drive 3 gives 67, "C".
  std::string drive = request.drive.empty() ? std::string(1, static_cast<char>('@' + current_drive))
                                            : cp437_from_utf8(request.drive);
  for (char& c : drive)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::string text = drive + ":" + request.directory;
  if (!request.subdirectory.empty()) text += request.subdirectory + "\\";
  return text + request.final_component;
}

SearchRequest request_in(std::string_view directory, std::string final_component) {
  SearchRequest request = parse_search_request(std::string(directory) + "\\", PathForms::posix);
  // Set after parsing, so the component is used exactly as given.
  request.final_component = std::move(final_component);
  return request;
}

FakePlatform::FakePlatform() {
  drives.drives[3] = FakeDrive{};
  install();
}

void FakePlatform::install() {
  // The backends are pointers to this object's own members, so it must stay in place and alive
  // while they are in use.
  install_backends(Backends{&display, &keyboard, &searches, &system});
}

std::vector<std::string> FakePlatform::text_of(const std::vector<Cell>& cells, uint16_t cols) {
  std::vector<std::string> rows;
  for (size_t start = 0; start < cells.size(); start += cols) {
    std::string raw;
    for (size_t c = 0; c < cols; ++c) raw += static_cast<char>(cells[start + c].ch);
    // Blanks are trimmed while a cell is still one byte, and a blank row becomes an empty string
    // so that row numbers still hold.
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
  // Rows keep their full width, unlike the text, so a letter's position is its column.
  for (size_t start = 0; start + cols <= cells.size(); start += cols) {
    std::string row;
    for (uint16_t c = 0; c < cols; ++c) row += attribute_letter(cells[start + c].attr);
    rows.push_back(row);
  }
  return rows;
}
