#include "search_spec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "services.h"

uint16_t current_directory_error = NO_ERROR;

namespace {

// Upper-cases a-z, and writes every separator as the backslash the specification shows.
void normalise(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
}

// The current directory of the current drive as the drive names it, or empty with *error set.
std::string current_directory(uint16_t* error) {
  std::array<char, MAX_PATH_TEXT + 1> buffer{};
  uint16_t length = static_cast<uint16_t>(buffer.size());
  *error = DosQCurDir(0, buffer.data(), &length);
  return *error == NO_ERROR ? std::string(buffer.data()) : std::string();
}

// Makes the name and extension the pattern of every entry, "*.*".
void match_everything(PathParts& parts) {
  parts.name.assign(1, '*');
  parts.extension.assign(1, '.');
  parts.extension.push_back('*');
}

// Splits what follows the drive into directory and final component, name and extension.
void split_rest(std::string_view path, PathParts& parts) {
  // A loop of its own: find_last_of searches its set of two once per character.
  size_t separator = std::string_view::npos;
  for (size_t i = path.size(); i-- > 0;)
    if (path[i] == '\\' || path[i] == '/') {
      separator = i;
      break;
    }
  std::string_view final_component = path;
  if (separator != std::string_view::npos) {
    parts.directory = path.substr(0, separator + 1);
    final_component = path.substr(separator + 1);
  }
  // Nothing is cut to 8.3 here: a long final component becomes a directory whole, or is looked
  // up as a host name before the search matches it as an 8+3 pattern.
  size_t dot = final_component.rfind('.');
  if (dot != std::string_view::npos) {
    parts.name = final_component.substr(0, dot);
    parts.extension = final_component.substr(dot);
  } else {
    parts.name = final_component;
  }
}

}  // namespace

bool names_drive(std::string_view argument) { return argument.size() >= 2 && argument[1] == ':'; }

PathParts split_path(std::string_view path) {
  PathParts parts;
  if (names_drive(path)) {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  split_rest(path, parts);
  return parts;
}

std::string join_path(std::string_view drive, std::string_view directory, std::string_view name,
                      std::string_view extension) {
  std::string path;
  if (!drive.empty()) {
    path += drive[0];
    path += ':';
  }
  if (!directory.empty()) {
    path += directory;
    if (directory.back() != '\\' && directory.back() != '/') path += '\\';
  }
  path += name;
  if (!extension.empty()) {
    if (extension[0] != '.') path += '.';
    path += extension;
  }
  return path;
}

const char* resolve_search_spec(std::string& argument, SpecStatus* status) {
  static std::array<char, MAX_PATH_TEXT + 1> result;
  normalise(argument);
  PathParts parts = split_path(argument);

  uint16_t drive = 0;
  uint32_t drive_map = 0;
  DosQCurDisk(&drive, &drive_map);

  uint16_t cwd_error = NO_ERROR;
  std::string current;
  if (names_drive(argument)) {
    current.assign(1, argument[0]);
    current += ":\\";
    DosSelectDisk(static_cast<uint16_t>(static_cast<uint8_t>(argument[0]) - 0x40));
    current += current_directory(&cwd_error);
    DosSelectDisk(drive);
  } else {
    current.assign(1, static_cast<char>(0x40 + drive));
    current += ":\\";
    current += current_directory(&cwd_error);
  }
  if (current.size() > 3) current += "\\*.*";
  PathParts here = split_path(current);

  bool uses_current = false;
  if (parts.name.empty() && parts.extension.empty()) match_everything(parts);
  if (parts.extension.empty()) {
    if (parts.directory.empty()) {
      parts.directory = here.directory;
      uses_current = true;
    }
    parts.directory += parts.name;
    parts.directory += '\\';
    parts.name.clear();
  }
  if (parts.drive.empty()) parts.drive = here.drive;
  if (parts.directory.empty()) {
    parts.directory = here.directory;
    uses_current = true;
  }
  if (parts.name.empty() && parts.extension.empty()) match_everything(parts);
  std::string spec = join_path(parts.drive, parts.directory, parts.name, parts.extension);

  SpecStatus outcome = SpecStatus::ok;
  if (uses_current && cwd_error == ERROR_BUFFER_OVERFLOW) outcome = SpecStatus::too_long;
  current_directory_error = NO_ERROR;
  if (uses_current && cwd_error != NO_ERROR && cwd_error != ERROR_BUFFER_OVERFLOW) {
    outcome = SpecStatus::no_current_directory;
    current_directory_error = cwd_error;
  }
  if (spec.size() > MAX_PATH_TEXT) {
    outcome = SpecStatus::too_long;
    spec.resize(MAX_PATH_TEXT);
  }
  if (status) *status = outcome;
  std::memcpy(result.data(), spec.c_str(), spec.size() + 1);
  return result.data();
}

std::string drive_search_spec(std::string_view argument, std::string_view spec) {
  // The first ":" of an argument that names a drive ends its first character, however many
  // bytes that character takes in host text.
  size_t colon = argument.find(':');
  std::string_view rest = argument;
  if (colon != std::string_view::npos &&
      names_drive(cp437_from_host(argument.substr(0, colon + 1))))
    rest.remove_prefix(colon + 1);
  PathParts parts;
  split_rest(rest, parts);
  if (parts.name.empty() && parts.extension.empty()) match_everything(parts);
  if (parts.extension.empty()) {
    parts.directory += parts.name;
    parts.directory += '\\';
    parts.name.clear();
    match_everything(parts);
  }
  std::string drive = spec.empty() ? std::string() : std::string(spec.substr(0, 1));
  return join_path(drive, parts.directory, parts.name, parts.extension);
}
