#include "tree_drives.h"

#include "parallel.h"
#include "search_policy.h"
#include "search_request.h"
#include "short_pattern.h"

namespace {

using DirectoryAnswer = Answer<std::unique_ptr<HostDirectory>>;

// A component with its ASCII letters in one case.
std::string ascii_cased(std::string_view component, bool upper) {
  std::string cased(component);
  for (char& c : cased) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return cased;
}

// A walk that found no entry of a name found no directory.
DirectoryAnswer as_walked(DirectoryAnswer answer) {
  if (answer.error() != ERROR_FILE_NOT_FOUND) return answer;
  Failure failure = answer.failure();
  failure.code = ERROR_PATH_NOT_FOUND;
  return failure;
}

// Whether a read found that a directory's names cannot be read at all: one that can be passed
// but not read (mode 0711) gives its entries by their exact names alone.
bool unreadable(const DirectoryListing& names) {
  return names.size() == 0 && names.failure && names.failure->code == ERROR_ACCESS_DENIED;
}

}  // namespace

bool TreeDrives::exists(uint16_t drive) {
  return drive >= 1 && drive <= 32 && (tree_.drive_map() & (1u << (drive - 1))) != 0;
}

std::shared_ptr<DirectoryListing> TreeDrives::names_of(HostDirectory& dir) {
  std::string id = dir.identity();
  if (id.empty()) return tree_.list(dir);
  std::shared_ptr<DirectoryListing>& slot = read_[id];
  if (!slot) slot = tree_.list(dir);
  return slot;
}

DirectoryAnswer TreeDrives::step(HostDirectory& dir, std::string_view component,
                                 std::string* named) {
  if (component == "..") return tree_.open_parent(dir);
  auto opened = [&](std::string_view host_name) {
    if (named) *named = host_name;
    return tree_.open_child(dir, host_name);
  };
  DirectoryAnswer exact = opened(component);
  if (exact.error() != ERROR_FILE_NOT_FOUND) return exact;
  std::shared_ptr<DirectoryListing> names = names_of(dir);
  if (unreadable(*names)) {
    // No short name or other case can be looked up here; the name in one ASCII case or the
    // other is the best that can be tried, and otherwise the directory had to be read.
    for (bool upper : {false, true}) {
      std::string cased = ascii_cased(component, upper);
      if (cased == component) continue;
      DirectoryAnswer variant = opened(cased);
      if (variant.error() != ERROR_FILE_NOT_FOUND) return variant;
    }
    return Failure{ERROR_ACCESS_DENIED};
  }
  std::optional<size_t> found = entry_named(*names, component);
  if (!found) return names->failure ? *names->failure : Failure{ERROR_PATH_NOT_FOUND};
  return opened(names->names[*found]);
}

DirectoryAnswer TreeDrives::walk(const SearchRequest& request) {
  if (request.network) return Failure{ERROR_PATH_NOT_FOUND};
  uint16_t drive = request.drive.empty() ? tree_.current_drive() : drive_named(request);
  if (!exists(drive)) return Failure{ERROR_INVALID_DRIVE};
  DirectoryAnswer dir =
      from_root(request.directory) ? tree_.open_root(drive) : tree_.open_current(drive);
  for (std::string_view component : components_of(request.directory)) {
    if (!dir.ok()) break;
    if (component != ".") dir = step(*dir.value(), component);
  }
  return as_walked(std::move(dir));
}

Answer<std::unique_ptr<DirectorySearch>> TreeDrives::find(const SearchRequest& request,
                                                          uint16_t attr) {
  tree_.note_searched(nullptr);
  DirectoryAnswer dir = walk(request);
  if (!dir.ok()) return dir.failure();
  // The host name of the entry a final component without a dot names where that entry is not
  // a directory: the search is then that entry, as with a final component that has a dot.
  std::string entry;
  if (!request.subdirectory.empty()) {
    DirectoryAnswer sub = step(*dir.value(), request.subdirectory, &entry);
    if (sub.error() != ERROR_DIRECTORY) {
      entry.clear();
      dir = as_walked(std::move(sub));
      if (!dir.ok()) return dir.failure();
    }
  }
  HostDirectory& here = *dir.value();
  tree_.note_searched(&here);
  // Nothing is listed whose facts could not be read: a directory whose entries cannot be looked
  // up (mode 0600) fails the search, whatever it selects.
  if (!here.passable()) return Failure{ERROR_ACCESS_DENIED};

  auto search = std::make_unique<ListedSearch>(attr);
  Failure failure = entry.empty() ? search_in(here, request.final_component, *search)
                                  : add_entry(here, entry, *search);
  if (failure.code == NO_ERROR) failure = search->unread();
  if (failure.code == ERROR_FILE_NOT_FOUND) failure.code = ERROR_PATH_NOT_FOUND;  // gone since
  if (failure.code != NO_ERROR) return failure;
  if (!entry.empty()) search->set_named_entry();
  return {std::move(search)};
}

Failure TreeDrives::search_in(HostDirectory& here, const std::string& final_component,
                              ListedSearch& search) {
  // Names read on the way here are taken: nothing reads them again.
  std::shared_ptr<DirectoryListing> names = take_names(here);
  if (!names && selects_every_entry(final_component)) {
    // The usual listing of a directory not read before: its metadata is read with its names.
    names = tree_.list_every_entry(here, search);
    if (!unreadable(*names)) {
      if (names->failure) return *names->failure;
      name_every_entry(*names, !here.is_root(), search);
      return {};
    }
  }
  if (!names) names = tree_.list(here);
  if (unreadable(*names)) {
    // An entry named exactly is found without reading the directory; anything else needs the
    // read.
    Failure failure = is_host_name_lookup(final_component)
                          ? add_looked_up(here, final_component, search)
                          : Failure{ERROR_ACCESS_DENIED};
    return failure.code == ERROR_FILE_NOT_FOUND ? Failure{ERROR_ACCESS_DENIED} : failure;
  }
  if (names->failure) return *names->failure;
  add_selected(*names, final_component, !here.is_root(), search);
  return {};
}

Failure TreeDrives::add_looked_up(HostDirectory& here, const std::string& host_name,
                                  ListedSearch& search) {
  std::optional<EntryFacts> facts = tree_.entry_facts(here, host_name);
  if (!facts) return Failure{ERROR_FILE_NOT_FOUND};
  search.add(*facts);
  search.name({short_name_alone(host_name)}, {0});
  return {};
}

Failure TreeDrives::add_entry(HostDirectory& here, const std::string& host_name,
                              ListedSearch& search) {
  std::shared_ptr<DirectoryListing> names = take_names(here);
  if (!names) names = tree_.list(here);
  if (unreadable(*names)) return add_looked_up(here, host_name, search);
  if (names->failure) return *names->failure;
  for (size_t i = 0; i < names->size(); ++i)
    if (names->names[i] == host_name) {
      std::vector<uint32_t> chosen = {static_cast<uint32_t>(i)};
      search.add(names->read_facts(chosen).at(0));
      search.name(names->take_short_names(), chosen);
      return {};
    }
  return Failure{ERROR_FILE_NOT_FOUND};  // removed since it was looked up
}

std::shared_ptr<DirectoryListing> TreeDrives::take_names(HostDirectory& dir) {
  std::string id = dir.identity();
  auto cached = read_.find(id);
  if (id.empty() || cached == read_.end()) return nullptr;
  std::shared_ptr<DirectoryListing> names = std::move(cached->second);
  read_.erase(cached);
  return names;
}

void TreeDrives::name_every_entry(DirectoryListing& names, bool with_dots, ListedSearch& search) {
  if (with_dots) {
    search.add_dot(false, names.dot_facts(false));
    search.add_dot(true, names.dot_facts(true));
  }
  std::vector<uint32_t> every(names.size());
  for (size_t i = 0; i < names.size(); ++i) every[i] = static_cast<uint32_t>(i);
  search.name(names.take_short_names(), every);
}

void TreeDrives::add_selected(DirectoryListing& names, std::string_view final_component,
                              bool with_dots, ListedSearch& search) {
  Selection chosen = selected_entries(names, final_component, with_dots);
  // The metadata is read while the short names are worked out, where they are still to be.
  std::vector<EntryFacts> facts;
  parallel_tasks(names.short_names_known() ? 1 : 2, [&](size_t task) {
    if (task == 0)
      facts = names.read_facts(chosen.entries);
    else
      names.short_names();
  });
  search.reserve(facts.size());
  if (chosen.dot) search.add_dot(false, names.dot_facts(false));
  if (chosen.dot_dot) search.add_dot(true, names.dot_facts(true));
  for (const EntryFacts& entry : facts) search.add(entry);
  search.name(names.take_short_names(), chosen.entries);
}

Answer<std::string> TreeDrives::current_directory(uint16_t drive) {
  if (drive == 0) drive = tree_.current_drive();
  if (drive == 0) return Failure{ERROR_PATH_NOT_FOUND};  // on no drive
  if (!exists(drive)) return Failure{ERROR_INVALID_DRIVE};
  Answer<std::vector<std::string>> path = tree_.current_path(drive);
  if (!path.ok()) return path.failure();
  DirectoryAnswer dir = tree_.open_root(drive);
  std::string text;
  for (const std::string& host : path.value()) {
    if (!dir.ok()) break;
    std::string name, next = host;
    std::shared_ptr<DirectoryListing> names = names_of(*dir.value());
    if (unreadable(*names)) {
      name = short_name_alone(host).view();
    } else {
      if (names->size() == 0 && names->failure) return *names->failure;
      std::optional<size_t> found = entry_named(*names, host);
      if (!found) return Failure{ERROR_PATH_NOT_FOUND};
      name = names->short_names()[*found].view();
      next = names->names[*found];
    }
    if (!text.empty()) text += '\\';
    text += name;
    dir = as_walked(tree_.open_child(*dir.value(), next));
  }
  if (!dir.ok()) return dir.failure();
  return text;
}

Answer<DriveSpace> TreeDrives::space(uint16_t drive) {
  if (drive != 0 && !exists(drive)) return Failure{ERROR_INVALID_DRIVE};
  return tree_.space(drive);
}
