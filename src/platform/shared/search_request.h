// What a search is asked for: the command-line argument taken apart once, in host text, by the
// one grammar of paths every layer uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The forms of path a host's users type: POSIX paths, or Windows paths, where a network path
// (\\server\share) names no drive, "\\?\" and "\\.\" may stand before a drive path, and a
// component's trailing spaces and dots are not part of its name.
enum class PathForms { posix, windows };

struct SearchRequest {
  // The first character of an argument that names a drive (the "C" of "C:\x"), in host text;
  // empty where the argument names none and the current drive is meant.
  std::string drive;
  // The directory as typed, up to and including its last separator ("\" or "/"): from the
  // drive's root where it starts with a separator, else from the drive's current directory.
  // Empty where none was typed.
  std::string directory;
  // A final component typed without a dot: a directory, inside directory, whatever its length.
  // Empty where there is none.
  std::string subdirectory;
  // What the search selects in the directory reached: an 8+3 pattern, or an entry's host name
  // before that. "*.*" where the argument ends in a directory or is empty.
  std::string final_component = "*.*";
  // A network path (Windows): on no drive, so it cannot be searched.
  bool network = false;
};

// Takes an argument (host text) apart. A first character followed by ":" is a drive; the
// directory runs to the last separator; a final component without a dot is a directory;
// nothing after the directory selects every entry. With Windows forms, "\\?\" or "\\.\" before
// a drive path is dropped, a path that starts with two separators otherwise is a network path,
// and a component's trailing spaces and dots are dropped (not from "." and "..", nor from a
// pattern, whose trailing dot has a meaning of its own). Where the first character ends is
// told by the host's own text (cp437_from_host), so a character of several bytes before ":"
// is a drive as it is shown.
SearchRequest parse_search_request(std::string_view argument, PathForms forms);

// The drive a request names, 1 for A; 0 where it names none or its character is no drive letter.
uint16_t drive_named(const SearchRequest& request);

// Whether a directory path starts at the drive's root.
bool from_root(std::string_view directory);

// A directory path's components, between its separators ("\" or "/"), empty ones left out.
std::vector<std::string_view> components_of(std::string_view directory);
