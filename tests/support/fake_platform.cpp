#include "fake_platform.h"

#include <algorithm>
#include <cstring>

#include "cp437.h"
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

FILEFINDBUF to_find_buffer(const FakeEntry& entry, std::string_view name) {
  FILEFINDBUF buf;
  buf.attrFile = entry.attr;
  buf.cbFile = entry.size;
  buf.fdateLastWrite = entry.date;
  buf.ftimeLastWrite = entry.time;
  buf.cchName = static_cast<uint8_t>(name.size());
  std::memcpy(buf.achName, name.data(), name.size());
  buf.achName[name.size()] = '\0';
  return buf;
}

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

uint16_t FakeDrives::find_first(const char* spec, HDIR* handle, uint16_t attr,
                                FILEFINDBUF* buffer, uint16_t* count) {
  searched.emplace_back(spec);
  *count = 0;
  std::string_view path(spec);
  uint16_t number = current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    number = static_cast<uint16_t>(static_cast<uint8_t>(path[0]) - 0x40);
    path.remove_prefix(2);
  }
  auto drive = drives.find(number);
  if (drive == drives.end()) return ERROR_INVALID_DRIVE;
  if (drive->second.read_error != NO_ERROR) return drive->second.read_error;
  size_t cut = path.find_last_of("\\/");
  std::string_view pattern = cut == std::string_view::npos ? path : path.substr(cut + 1);
  std::string_view dir_part = cut == std::string_view::npos ? "" : path.substr(0, cut + 1);

  std::vector<std::string> where;
  if (dir_part.empty() || (dir_part[0] != '\\' && dir_part[0] != '/')) where = drive->second.current;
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
    auto it = std::find_if(dir->children.begin(), dir->children.end(),
                           [&](const FakeEntry& e) { return e.name == name; });
    if (it == dir->children.end() || !(it->attr & FILE_DIRECTORY)) return ERROR_PATH_NOT_FOUND;
    dir = &*it;
  }

  ShortPattern compiled = compile_pattern(pattern);
  std::vector<FILEFINDBUF> found;
  auto consider = [&](const FakeEntry& entry, std::string_view name) {
    if ((entry.attr & ~attr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) != 0) return;
    if (matches(compiled, name)) found.push_back(to_find_buffer(entry, name));
  };
  if (!where.empty()) {
    consider(*dir, ".");
    consider(*dir, "..");
  }
  for (const FakeEntry& entry : dir->children) consider(entry, entry.name);
  if (found.empty()) return ERROR_NO_MORE_FILES;
  std::reverse(found.begin(), found.end());
  *buffer = found.back();
  found.pop_back();
  ++entries_returned;
  *handle = next_handle_++;
  results_[*handle] = std::move(found);
  ++open_searches;
  *count = 1;
  return NO_ERROR;
}

uint16_t FakeDrives::find_next(HDIR handle, FILEFINDBUF* buffer, uint16_t* count) {
  *count = 0;
  auto it = results_.find(handle);
  if (it == results_.end()) return ERROR_INVALID_HANDLE;
  if (it->second.empty()) return ERROR_NO_MORE_FILES;
  *buffer = it->second.back();
  it->second.pop_back();
  ++entries_returned;
  *count = 1;
  return NO_ERROR;
}

uint16_t FakeDrives::find_close(HDIR handle) {
  if (!results_.erase(handle)) return ERROR_INVALID_HANDLE;
  --open_searches;
  return NO_ERROR;
}

uint16_t FakeDrives::query_current_disk(uint16_t* drive, uint32_t* drive_map) {
  *drive = current_drive;
  *drive_map = 0;
  for (const auto& [number, unused] : drives) *drive_map |= 1u << (number - 1);
  return NO_ERROR;
}

uint16_t FakeDrives::select_disk(uint16_t drive) {
  if (!drives.count(drive)) return ERROR_INVALID_DRIVE;
  current_drive = drive;
  return NO_ERROR;
}

uint16_t FakeDrives::query_current_dir(uint16_t drive, char* buffer, uint16_t* length) {
  auto it = drives.find(drive == 0 ? current_drive : drive);
  if (it == drives.end()) return ERROR_INVALID_DRIVE;
  std::string text;
  for (const std::string& part : it->second.current) text += (text.empty() ? "" : "\\") + part;
  if (text.size() + 1 > *length) {
    *length = static_cast<uint16_t>(text.size() + 1);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<uint16_t>(text.size());
  return NO_ERROR;
}

uint16_t FakeDrives::query_fs_info(uint16_t drive, FSALLOCATE* info) {
  auto it = drives.find(drive == 0 ? current_drive : drive);
  if (it == drives.end()) return ERROR_INVALID_DRIVE;
  *info = it->second.allocation;
  return NO_ERROR;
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
  // One letter for each attribute the program uses; '?' for any other.
  auto letter = [](uint8_t attr) {
    switch (attr) {
      case 0x00: return ' ';
      case 0x07: return '.';
      case 0x1D: return 'S';  // specification
      case 0x1C: return 'F';  // free memory
      case 0x1E: return 'D';  // date and time
      case 0x0E: return 'y';  // hidden or system name
      case 0x0F: return 'W';  // directory, prompt
      case 0x0B: return 'c';  // file name
      case 0x02: return 'g';  // size
      case 0x06: return 'b';  // date-time text
      case 0x04: return 'r';  // divider
      case 0x4E: return 'R';  // summary bar
      case 0x4F: return 'N';  // summary figure
      default: return '?';
    }
  };
  const ScreenState& s = screen_state();
  std::vector<std::string> rows;
  for (uint16_t r = 0; r < s.rows; ++r) {
    std::string row;
    for (uint16_t c = 0; c < s.cols; ++c) row += letter(s.at(r, c).attr);
    rows.push_back(row);
  }
  return rows;
}
