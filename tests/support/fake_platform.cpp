#include "fake_platform.h"

#include <algorithm>
#include <cstring>

#include "case_fold.h"
#include "cp437.h"
#include "screen_legend.h"
#include "short_names.h"
#include "short_pattern.h"

namespace {

std::vector<std::string> split_components(std::string_view path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find_first_of("\\/", pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) parts.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

std::string host_name_of(const FakeEntry& e) {
  return e.host_name.empty() ? utf8_from_cp437(e.name) : e.host_name;
}

// The first child, in byte order of host names, whose host name a component (host text) is
// without regard to case.
const FakeEntry* named_ignoring_case(const FakeEntry& dir, std::string_view component) {
  const FakeEntry* found = nullptr;
  for (const FakeEntry& e : dir.children)
    if (equal_ignoring_case(host_name_of(e), component) &&
        (!found || host_name_of(e) < host_name_of(*found)))
      found = &e;
  return found;
}

// The child a component (host text) names: by its host name, by its 8.3 name, else by its host
// name without regard to case.
const FakeEntry* child_named(const FakeEntry& dir, std::string_view component) {
  for (const FakeEntry& e : dir.children)
    if (host_name_of(e) == component) return &e;
  std::string wanted = short_form(component);
  for (const FakeEntry& e : dir.children)
    if (e.name == wanted) return &e;
  return named_ignoring_case(dir, component);
}

// The entry a final component names by its host name, where it names one that way.
const FakeEntry* named_entry(const FakeEntry& dir, std::string_view component) {
  if (!is_host_name_lookup(component)) return nullptr;
  for (const FakeEntry& e : dir.children)
    if (host_name_of(e) == component) return &e;
  return named_ignoring_case(dir, component);
}

// A search over entries chosen in advance.
class FakeSearch : public DirectorySearch {
 public:
  FakeSearch(std::vector<std::pair<std::string, FakeEntry>> found, std::shared_ptr<int> live,
             size_t* returned)
      : found_(std::move(found)), live_(std::move(live)), returned_(returned) {
    ++*live_;
  }
  ~FakeSearch() override { --*live_; }
  std::optional<FoundEntry> next() override {
    if (next_ == found_.size()) return std::nullopt;
    const auto& [name, entry] = found_[next_++];
    ++*returned_;
    return FoundEntry{name, entry.attr, entry.size, entry.date, entry.time};
  }
  uint16_t read_error() const override { return NO_ERROR; }

 private:
  std::vector<std::pair<std::string, FakeEntry>> found_;
  size_t next_ = 0;
  std::shared_ptr<int> live_;
  size_t* returned_;
};

}  // namespace

FakeEntry& FakeDrive::directory(const std::vector<std::string>& path) {
  FakeEntry* dir = &root;
  for (const std::string& name : path) {
    auto it = std::find_if(dir->children.begin(), dir->children.end(),
                           [&](const FakeEntry& e) { return e.name == name; });
    if (it == dir->children.end()) {
      dir->children.push_back(FakeEntry(name, FILE_DIRECTORY));
      it = dir->children.end() - 1;
    }
    dir = &*it;
  }
  return *dir;
}

Answer<std::unique_ptr<DirectorySearch>> FakeDrives::find(std::string_view path, uint16_t attr) {
  searched.emplace_back(path);
  uint16_t number = current_drive_number;
  if (path.size() >= 2 && path[1] == ':') {
    number = static_cast<uint16_t>(static_cast<uint8_t>(path[0]) - 0x40);
    path.remove_prefix(2);
  }
  auto drive = drives.find(number);
  if (drive == drives.end()) return {nullptr, ERROR_INVALID_DRIVE};
  if (drive->second.read_error != NO_ERROR) return {nullptr, drive->second.read_error};
  size_t cut = path.find_last_of("\\/");
  std::string_view pattern = cut == std::string_view::npos ? path : path.substr(cut + 1);
  std::string_view dir_part = cut == std::string_view::npos ? "" : path.substr(0, cut + 1);

  std::vector<std::string> where;
  if (dir_part.empty() || (dir_part[0] != '\\' && dir_part[0] != '/'))
    where = drive->second.current;
  for (const std::string& part : split_components(dir_part)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!where.empty()) where.pop_back();
      continue;
    }
    where.push_back(part);
  }
  const FakeEntry* dir = &drive->second.root;
  for (const std::string& name : where) {
    const FakeEntry* child = child_named(*dir, name);
    if (!child) return {nullptr, ERROR_PATH_NOT_FOUND};
    if (!(child->attr & FILE_DIRECTORY)) return {nullptr, ERROR_DIRECTORY};
    dir = child;
  }

  std::vector<std::pair<std::string, FakeEntry>> found;
  auto consider = [&](const FakeEntry& entry, std::string_view name, bool chosen) {
    if ((entry.attr & ~attr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) != 0) return;
    if (chosen) found.emplace_back(std::string(name), entry);
  };
  if (const FakeEntry* named = named_entry(*dir, pattern)) {
    consider(*named, named->name, true);
  } else {
    ShortPattern compiled = compile_pattern(exact_cp437(pattern));
    if (!where.empty()) {
      consider(*dir, ".", matches(compiled, "."));
      consider(*dir, "..", matches(compiled, ".."));
    }
    for (const FakeEntry& entry : dir->children)
      consider(entry, entry.name, matches(compiled, entry.name));
  }
  return {std::make_unique<FakeSearch>(std::move(found), live_, &entries_returned), NO_ERROR};
}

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

void FakePlatform::install() { install_backends(Backends{&display, &keyboard, &drives, &system}); }

std::vector<std::string> FakePlatform::text_of(const std::vector<Cell>& cells, uint16_t cols) {
  std::vector<std::string> rows;
  for (size_t start = 0; start < cells.size(); start += cols) {
    std::string raw;
    for (size_t c = 0; c < cols; ++c) raw += static_cast<char>(cells[start + c].ch);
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
    for (uint16_t c = 0; c < cols; ++c) row += attribute_letter(cells[start + c].attr);
    rows.push_back(row);
  }
  return rows;
}
