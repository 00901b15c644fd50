/*
 * Translates between typed path components and real directory entries, in both directions.
 * step_into tries a cheap single lookup and falls back to the full listing when the result isn't
 * an exact match. short_path_of walks a path from its root, reading each parent to learn the short
 * name of the next component. Both decide through names_of and entry_named, so they agree on which
 * entry a name means.
 */
#include "resolve.h"

#include "command_line.h"
#include "host_error.h"
#include "long_paths.h"

namespace {

// The characters Windows takes as wildcards where a lookup names an entry: no long name or
// short name holds one.
bool has_wildcard(std::string_view component) {
  return component.find_first_of("*?<>\"") != std::string_view::npos;
}

}  // namespace

Answer<RawEntry> step_into(const std::wstring& dir, std::string_view component) {
  // Refused before the system sees it, which would take it as a pattern.
  if (has_wildcard(component)) return {{}, ERROR_PATH_NOT_FOUND};
  std::wstring wide = utf16_from_utf8(component);
  DWORD error = 0;
  std::optional<RawEntry> typed = entry_at(join(dir, wide), &error);
  // Only an exact long name is taken at once. "readme" that finds "README" goes on to the listing.
  if (typed && typed->name == wide) return {*typed, NO_ERROR};
  // Errors that mean "no such name" also go on to the listing, since the component may be a short
  // name that the volume itself doesn't know. Others, such as access denied, are reported.
  if (!typed && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
      error != ERROR_INVALID_NAME)
    return failure_of(error, "FindFirstFileExW");
  DirectoryRead read = read_directory(dir);
  if (read.failed) return failure_of(read.failed, "FindFirstFileExW");
  DirectoryNames names = names_of(read.entries);
  std::optional<size_t> found = entry_named(names, component);
  if (!found) return {{}, ERROR_PATH_NOT_FOUND};
  return {read.entries[*found], NO_ERROR};
}

Answer<std::string> short_path_of(const std::wstring& path) {
  std::string text;
  // The path must begin with a drive's root: its three characters are skipped and add nothing to
  // the text.
  std::wstring dir = path.substr(0, 3);
  for (size_t pos = 3; pos < path.size();) {
    // In "C:\a\b" the components are at 3 and 5. The last has no backslash after it, so the path's
    // size caps the end.
    size_t end = std::min(path.find(L'\\', pos), path.size());
    std::wstring component = path.substr(pos, end - pos);
    pos = end + 1;
    DirectoryRead read = read_directory(dir);
    std::string name;
    // The walk can go on with the name as given, since a directory below may be readable although
    // this one can't be listed.
    if (read.failed == ERROR_ACCESS_DENIED) {
      name = short_name_alone(utf8_from_utf16(component)).view();
      dir = join(dir, component);
    } else if (read.failed) {
      return failure_of(read.failed, "FindFirstFileExW");
    } else {
      DirectoryNames names = names_of(read.entries);
      std::optional<size_t> found = entry_named(names, utf8_from_utf16(component));
      if (!found) return {{}, ERROR_PATH_NOT_FOUND};
      name = names.short_names()[*found].view();
      dir = join(dir, read.entries[*found].name);
    }
    if (!text.empty()) text += '\\';
    text += name;
  }
  return {text, NO_ERROR};
}
