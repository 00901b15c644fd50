#include "search_request.h"

#include "services.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The most bytes one character takes in host text (UTF-8).
constexpr size_t LONGEST_CHARACTER = 4;

// Where the text after a drive starts: past the first ":" when what stands before it is one
// character of host text; 0 where the text names no drive.
size_t after_drive(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon > LONGEST_CHARACTER) return 0;
  if (colon > 1 && cp437_from_host(text.substr(0, colon)).size() != 1) return 0;
  return colon + 1;
}

// A component's name as Windows' own path handling takes it: without trailing spaces and dots.
// "." and "..", names made of dots alone and patterns keep theirs.
void drop_trailing_spaces_and_dots(std::string& component) {
  if (component.find_first_not_of('.') == std::string::npos ||
      component.find_first_of("*?") != std::string::npos)
    return;
  size_t end = component.find_last_not_of(". ");
  component.erase(end == std::string::npos ? 0 : end + 1);
}

// The directory with each component's trailing spaces and dots dropped, its separators kept.
std::string windows_directory(std::string_view directory) {
  std::string out;
  for (size_t pos = 0; pos < directory.size();) {
    size_t end = pos;
    while (end < directory.size() && !is_separator(directory[end])) ++end;
    std::string component(directory.substr(pos, end - pos));
    drop_trailing_spaces_and_dots(component);
    out += component;
    if (end < directory.size()) out += directory[end];
    pos = end + 1;
  }
  return out;
}

}  // namespace

SearchRequest parse_search_request(std::string_view argument, PathForms forms) {
  SearchRequest request;
  if (forms == PathForms::windows) {
    // "\\?\C:\..." and "\\.\C:\..." are the drive path itself.
    if ((argument.starts_with("\\\\?\\") || argument.starts_with("\\\\.\\")) &&
        after_drive(argument.substr(4)) == 2)
      argument.remove_prefix(4);
    if (argument.size() >= 2 && is_separator(argument[0]) && is_separator(argument[1])) {
      request.network = true;
      return request;
    }
  }
  if (size_t start = after_drive(argument)) {
    request.drive = argument.substr(0, start - 1);
    argument.remove_prefix(start);
  }
  size_t cut = argument.size();
  while (cut > 0 && !is_separator(argument[cut - 1])) --cut;
  request.directory = argument.substr(0, cut);
  std::string final_component(argument.substr(cut));
  if (forms == PathForms::windows) {
    request.directory = windows_directory(request.directory);
    drop_trailing_spaces_and_dots(final_component);
  }
  if (final_component.find('.') == std::string::npos)
    request.subdirectory = std::move(final_component);
  else
    request.final_component = std::move(final_component);
  return request;
}

uint16_t drive_named(const SearchRequest& request) {
  if (request.drive.size() != 1) return 0;
  char c = request.drive[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c - 'A' + 1) : 0;
}

bool from_root(std::string_view directory) {
  return !directory.empty() && is_separator(directory[0]);
}

std::vector<std::string_view> components_of(std::string_view directory) {
  std::vector<std::string_view> components;
  for (size_t pos = 0; pos < directory.size();) {
    size_t end = pos;
    while (end < directory.size() && !is_separator(directory[end])) ++end;
    if (end > pos) components.push_back(directory.substr(pos, end - pos));
    pos = end + 1;
  }
  return components;
}
